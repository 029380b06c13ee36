# The tool bar and the overview of input bank 1 in module mode, input 3 selected with its
# EQ the current module, meters fed, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-overview-modules)
