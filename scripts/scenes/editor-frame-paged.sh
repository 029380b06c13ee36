# The editor with QZ6, offline, the input bank after INPUT was pressed twice
# more: the row paged by eight twice shows channels 17 to 32.
scene_target=editor_frame_scene
scene_program=app/editor_frame_scene
scene_args=(--pages 2)
