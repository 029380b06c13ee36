# The editor on qzrack offline: the GROUP key pressed once (the group bank at its first press).
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(group-bank qzrack)
