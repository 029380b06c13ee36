# The log screen with 36 operation-log records of the three levels, newest first.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-log)
