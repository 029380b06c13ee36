# The editor (QZ6, 100 %) connecting by Direct IP to 127.0.0.1, where a
# listener takes the connection and closes it at once, before the link is
# up: the message the user gets, with the address and why, over the pop-up.
scene_target=editor_connect_scene
scene_program=app/editor_connect_scene
scene_args=(lost)
