# The editor (QZ6, 100 %) connecting by Direct IP to 127.0.0.1 where nothing
# takes the connection: the message the user gets at once, over the pop-up.
scene_target=editor_connect_scene
scene_program=app/editor_connect_scene
scene_args=(refused)
