# The digital-gain keyboard of CH5 over its input page.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-keyboard-input-gain)
