# The overview of input bank 1 in module mode scrolled to the foot of its
# bars (the last module thumbnails, the sends, whole inside their boxes),
# CH3 selected, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-overview-modules-scrolled)
