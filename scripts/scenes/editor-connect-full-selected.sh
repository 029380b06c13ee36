# The editor (QZ6, 100 %) with the connect pop-up listing the stand-in
# consoles, the one that takes no more connections ("Monitor World")
# selected: its mark is the selected row's no-entry picture, whole in the
# row's status column.
scene_target=editor_connect_scene
scene_program=app/editor_connect_scene
scene_args=(full-selected)
