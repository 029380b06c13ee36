# After the refused recall of A03: the Log screen with the line that says why.
scene_target=editor_other_model_scene
scene_program=app/editor_other_model_scene
scene_args=(recall-refused-log)
