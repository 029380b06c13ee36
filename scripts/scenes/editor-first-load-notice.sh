# The editor on qz6 offline: the notice of a finished load over the overview.
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(load-notice qz6)
