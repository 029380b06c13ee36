# The input-list window with the icon chooser open on CH 5 ("Wireless"
# current): the channel icons with their menu texts.
scene_target=inputlist_window_scene
scene_program=app/inputlist_window_scene
scene_args=(chooser)
