# The library and scene manager window at the size it opens with, on the
# Library tab, with no comment in bank A: nine columns in each pane leave no
# room for every header whole. The names and titles show whole, then every
# header keeps at least its first three letters before its "..." (the
# bank's Comment column, which no item fills, too); a cell that lacks room
# after that is cut.
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(library-headers)
