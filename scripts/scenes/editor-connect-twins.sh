# The editor (QZ6, 100 %) with the connect pop-up listing two stand-in
# consoles that answer with the same name and MAC from different addresses:
# each row shows the address its answer came from.
scene_target=editor_connect_scene
scene_program=app/editor_connect_scene
scene_args=(twins)
