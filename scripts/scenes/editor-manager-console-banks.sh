# Bank A of the console library and of the console scenes as the library and
# scene manager's console panes give them, in two bare table views: library
# items with icons, colours and ratings (one protected, painted grey; one
# showing its channel type's default icon), and the first scene numbers with
# a gap at A02 and the protected scene A01 painted grey.
scene_target=manager_console_banks_scene
scene_program=app/manager_console_banks_scene
scene_args=()
