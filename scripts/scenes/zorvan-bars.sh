# Overview channel bars of an input channel (selected, its EQ the current
# module), a stereo input, an FX return, a DCA, a mix and the monitor, and an
# open pull-down list, over the QZ6 memory.
scene_target=zorvan_bars_scene
scene_program=lib/ZorvanGUI/zorvan_bars_scene
scene_args=()
