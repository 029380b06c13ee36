# The compressor page of input channel 6 paired with 5: knee Med, threshold
# -24 dB, ratio 4:1, the pair's meters and the threshold mark.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-comp-pair)
