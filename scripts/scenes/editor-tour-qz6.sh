# The editor started offline with QZ6 picked in the start dialog, in a
# temporary home: the main window with the overview; beside it (the name
# with "-setup-menu", "-recall-safe", "-manager", "-input-list" and
# "-input-list-end" added) the setup menu from the tool bar's System tab,
# the recall-safe screen from its tile, the library and scene manager
# (File > Manage Library/Scene) over bank A with four items, and the input
# list (File > Input List) at its first and at its last rows.
scene_target=editor_tour_scene
scene_program=app/editor_tour_scene
scene_args=(qz6)
