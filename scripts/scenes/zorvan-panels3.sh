# The selected-channel input panel of a paired input (5 and 6, built-in
# inputs) and the graphic-EQ panel of a mix with changed bands, its overview
# graph dragged to the middle and one band focused, over the QZ6 memory.
scene_target=zorvan_panels3_scene
scene_program=lib/ZorvanGUI/zorvan_panels3_scene
scene_args=()
