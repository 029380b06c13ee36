# Overview channel bars of an input channel (selected, its EQ the current
# module), a stereo input, an FX return, a DCA, a mix and the monitor, and an
# open pull-down list, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-bars)
