# The input-list window with its consent question ("Change Input Source ?")
# over it.
scene_target=inputlist_window_scene
scene_program=app/inputlist_window_scene
scene_args=(consent)
