# The PEQ panels of the selected channel: input channel 3 (HPF on, four bands
# changed, the low-mid band focused) and Mix 1 (EQ on with one-knob in
# "Intensity", low band in HPF mode), over the QZ6 memory, side by side.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-peq)
