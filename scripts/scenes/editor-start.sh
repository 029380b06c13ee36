# The editor after start: QZ6 chosen in the start dialog, offline, zoomed to
# 150 %, once the working screens have replaced the opening splash and the
# overview has ended its fade in.
scene_target=editor_start_scene
scene_program=app/editor_start_scene
scene_args=()
