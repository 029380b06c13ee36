# The mute-group assign screen on QZ6, mute group 3 with six channels.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-mute-group)
