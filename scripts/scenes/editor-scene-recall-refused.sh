# The QZ6 with A01 in force refuses to recall a damaged A03: "Cannot Recall!", the header keeps A01.
scene_target=editor_other_model_scene
scene_program=app/editor_other_model_scene
scene_args=(recall-refused)
