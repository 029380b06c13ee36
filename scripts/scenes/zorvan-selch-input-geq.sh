# The selected-channel input panel of a paired input (5 and 6, built-in
# inputs) and the graphic-EQ panel of a mix with changed bands, its overview
# graph dragged to the middle and one band focused, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-input-geq)
