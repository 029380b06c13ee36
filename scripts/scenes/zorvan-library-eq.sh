# The library screen opened from the EQ page, with its Recall EQ button.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-library-eq)
