# The editor on qz6 offline: the GROUP key pressed once (the group bank at its first press).
# The bank's places without a channel show the ON key's off face without its
# word, the blank level box, the fader's ground, and the empty CUE and name
# plate pictures.
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(group-bank qz6)
