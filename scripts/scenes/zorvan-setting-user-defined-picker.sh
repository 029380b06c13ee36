# The function picker of a user-defined key over the key page.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-user-defined-picker)
