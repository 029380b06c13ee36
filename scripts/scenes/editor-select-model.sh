# The start dialog on a first start (no model remembered, so QZ6 is chosen):
# the four models, each with a drawing of its surface and its name, and the
# Start button.
scene_target=editor_select_model_scene
scene_program=app/editor_select_model_scene
scene_args=()
