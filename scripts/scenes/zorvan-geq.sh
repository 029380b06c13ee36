# The graphic EQ panel of a paired mix with eight bands boosted and cut, one
# band focused and the overview window dragged to the middle, over the QZ6
# memory.
scene_target=zorvan_geq_scene
scene_program=lib/ZorvanGUI/zorvan_geq_scene
scene_args=()
