# The input page of CH5 on its built-in port (A.Gain, +48V, D.Gain, tuner)
# over the QZ4 memory: the lit INPUT key shows its icon.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-input-mono-qz4)
