# The library and scene manager window at the size it opens with (945 x 693),
# the Library tab: a PC folder with a subfolder and library files beside
# bank A (protected row, icons, colours, ratings), one console row selected.
# Nine columns in each pane leave no room for every header beside the
# others: every cell shows whole (the dates too, with no horizontal scroll
# bar), the mark, lock, icon and colour columns are as wide as their
# pictures and headers, and the headers that cannot be whole end in "...".
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(library)
