# The user-defined controls screen on its key page, six keys assigned.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-user-defined-keys)
