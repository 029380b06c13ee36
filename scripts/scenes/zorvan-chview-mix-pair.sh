# The channel view of Mix 3 paired with Mix 4: balance, two meters, the compressor
# thumbnail marked.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-chview-mix-pair)
