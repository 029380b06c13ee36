# The library screen of CH5 with two items whose files are cut short: their
# rows "DAMAGED FILE" in red, the first selected, why in the information
# label, Edit and the recalls greyed, Store on.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-library-damaged-selected)
