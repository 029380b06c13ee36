# The QZ-RACK started after a QZ2 session: the notice of the memory it took from it.
scene_target=editor_other_model_scene
scene_program=app/editor_other_model_scene
scene_args=(start-notice)
