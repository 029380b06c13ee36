# The editor (QZ6, 100 %) a moment after a Direct IP connection to
# 127.0.0.1 was refused and its message answered: the connect pop-up and the
# connection panel as they stand, with no "Disconnected." strip over the
# pop-up's Data Sync part (nothing was ever connected).
scene_target=editor_connect_scene
scene_program=app/editor_connect_scene
scene_args=(refused-panel)
