# The graphic EQ panel of a paired mix with eight bands boosted and cut, one
# band focused and the overview window dragged to the middle, over the QZ6
# memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-geq)
