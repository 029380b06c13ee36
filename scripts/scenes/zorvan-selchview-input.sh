# The selected-channel overview of input channel 1: input, EQ (the current
# module), gate and compressor panels with the automixer and library thumbnails.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selchview-input)
