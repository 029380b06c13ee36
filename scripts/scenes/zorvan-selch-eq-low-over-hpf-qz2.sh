# The EQ page of input channel 3 on the QZ2 memory with band L focused (the
# knob on its frequency) just above the HPF's corner: the focused handle over
# the HPF handle, every band's letter readable.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-eq-low-over-hpf-qz2)
