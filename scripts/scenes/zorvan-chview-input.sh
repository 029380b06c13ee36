# The channel view of input channel 3 (direct out Pre Fader, recall safe, pan left),
# meters fed, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-chview-input)
