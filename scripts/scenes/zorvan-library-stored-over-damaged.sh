# The library screen of CH5 after Store on a damaged item's row and OK on
# the keyboard: the item holds the title and comment the user typed, in the
# damaged item's place, at once, with "LIBRARY Stored".
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-library-stored-over-damaged)
