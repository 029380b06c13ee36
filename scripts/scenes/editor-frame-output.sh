# The editor with QZ6, offline, the output bank selected: mixes with names
# as engineers type them (one too long for a strip), stereo mixes and the
# empty places of the bank.
scene_target=editor_frame_scene
scene_program=app/editor_frame_scene
scene_args=(--output)
