# The editor on qz6 offline: the Scene tab, then the notice of a scene recall over the scene screen's keys.
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(scene-notice qz6)
