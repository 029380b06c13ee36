# The gate and compressor panels of input channel 1 with changed curves,
# meters and the focused gate threshold handle, beside an AUX compressor
# panel in one-knob mode, over the QZ6 memory.
scene_target=zorvan_panels_scene
scene_program=lib/ZorvanGUI/zorvan_panels_scene
scene_args=()
