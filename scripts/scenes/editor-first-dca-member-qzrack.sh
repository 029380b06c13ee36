# The editor on qzrack offline: the GROUP key, the DCA1 plate of the strip row, then the MEMBER thumbnail (the DCA member page and its title).
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(dca-member qzrack)
