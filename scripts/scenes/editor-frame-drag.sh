# The editor with QZ6, offline, the input bank after the third strip's
# fader was dragged up and let go: the fader at its new level, no marks
# left on its rails, the name beside the knob.
scene_target=editor_frame_scene
scene_program=app/editor_frame_scene
scene_args=(--drag)
