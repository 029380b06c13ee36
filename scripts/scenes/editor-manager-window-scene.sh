# The library and scene manager window, the Scene tab: PC scene files beside
# bank A with a gap at A02 and a protected scene at A01.
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(scene)
