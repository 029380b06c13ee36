# The library and scene manager window at the size it opens with (945 x
# 693), on the Scene tab, in the 10-point font the manager's rows are made
# for (as on a desktop): bank A holds the 16-letter title "SoundcheckSecond"
# beside a Comment column no scene fills. The title shows whole: the empty
# column's header gives up its room for it, keeping its first letters.
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(long-title)
