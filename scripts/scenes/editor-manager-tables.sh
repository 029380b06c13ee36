# The library and scene manager's Library tab as its tables show it: the PC
# library pane and the console library pane (bank A, searched for "o") side
# by side in the manager's splitter, each under its search field, with the
# check-box and lock headers and the item delegates (colour squares, icons,
# ratings, locks; one protected row grey).
scene_target=manager_tables_scene
scene_program=app/manager_tables_scene
scene_args=(tables)
