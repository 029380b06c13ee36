# The scene screen on bank A with the file of A04 cut short: its number
# shows "DAMAGED FILE" in red, as the library and scene manager shows it.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-scene-damaged)
