# The editor started offline with QZ4 picked in the start dialog, in a
# temporary home: the main window with the overview, then (beside it, with
# "-setup-menu", "-recall-safe", "-manager" and "-input-list" added to the
# name) the setup menu from the tool bar's System tab, the recall-safe
# screen from its tile, the library and scene manager (File > Manage
# Library/Scene) over bank A with four items, and the input list (File >
# Input List).
scene_target=editor_tour_scene
scene_program=app/editor_tour_scene
scene_args=(qz4)
