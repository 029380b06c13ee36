# The editor on qzrack offline: the head amp thumbnail of CH 1 pressed twice, the input page with its lit INPUT key.
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(input-page qzrack)
