# The library and scene manager window at the size it opens with (945 x 693),
# on the Scene tab: PC scene files with long names and comments beside
# bank A. The mark and lock columns are as wide as their pictures and the
# number column as its numbers; the names and titles take the room they
# need; every header shows whole where the names leave it room, else at
# least its first letters, before the comments and dates get more than their
# headers, and the long texts wrap onto the rows' two lines where the table
# has no room for them on one.
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(opening-size)
