# The editor with QZ6, offline, the group bank selected with DCA 1 (two
# members) as the selected channel: member strips and the fixed DCA unit.
scene_target=editor_frame_scene
scene_program=app/editor_frame_scene
scene_args=(--group)
