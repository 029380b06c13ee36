# The editor with QZ6, offline, maximised through the Window menu on a
# 1920 x 1080 screen: the strip row and panels fill the wider window.
scene_target=editor_frame_scene
scene_program=app/editor_frame_scene
scene_args=(--maximized)
