# The library screen of CH5 with a dozen items in bank A: one selected with its title scrolling, one locked, every rating.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-library-input)
