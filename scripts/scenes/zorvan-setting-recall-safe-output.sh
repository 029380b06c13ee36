# The recall-safe OUTPUT page on QZ6, opened on a stereo mix.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-recall-safe-output)
