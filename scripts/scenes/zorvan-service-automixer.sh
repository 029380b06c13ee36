# The automixer with one blinking and one green (group b) column.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-service-automixer)
