# The gate and compressor panels of input channel 1 with changed curves,
# meters and the focused gate threshold handle, beside an AUX compressor
# panel in one-knob mode, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-dynamics)
