# The EQ page of input channel 3: HPF on, the four bands changed, the low-mid
# band focused with the knob on its gain, beside the navigation strip.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-eq-input)
