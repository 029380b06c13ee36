# The editor on qz6 offline: scene A02 stored as "Soundcheck Rack1" with the
# comment "long reverb tails on the toms X", in force and selected, then the
# Scene tab: the title on the scene key's two lines and the comment in the
# comment box, both broken between words (never inside a word that fits a
# line).
scene_target=editor_first_screens_scene
scene_program=app/editor_first_screens_scene
scene_args=(scene-words qz6)
