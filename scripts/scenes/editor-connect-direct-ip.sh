# The editor (QZ6, 100 %) with the connect pop-up in Direct IP: the box
# cleared with CLEAR, clicked in its middle and 192.0.2.99 typed: the
# address stands whole in the box (typing starts at its first part wherever
# the click lands) and Connect is lit.
scene_target=editor_connect_scene
scene_program=app/editor_connect_scene
scene_args=(direct-ip)
