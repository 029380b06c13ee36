# A scene stored on a QZ-RACK, recalled on the QZ6 started after it (by parameter name): its notice and the header naming it.
scene_target=editor_other_model_scene
scene_program=app/editor_other_model_scene
scene_args=(recall-other-model)
