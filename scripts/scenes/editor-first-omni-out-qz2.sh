# The editor on qz2 offline: the System tab, then the OMNI OUT tile (the bus names in their plates).
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(omni-out qz2)
