# The gate page of input channel 6 paired with 5: threshold -40 dB, range
# -30 dB, the pair's meters and the threshold mark.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-gate-pair)
