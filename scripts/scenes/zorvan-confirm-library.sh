# The library confirmation recalling the EQ of an item.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-confirm-library)
