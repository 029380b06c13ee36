# The editor with QZ6, offline: the input bank's strips under the console
# screen, the master section, the fader-bank, mute, sends-on-fader, menu and
# library-home panels.
scene_target=editor_frame_scene
scene_program=app/editor_frame_scene
scene_args=()
