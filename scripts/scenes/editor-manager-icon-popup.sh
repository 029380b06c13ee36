# The icon editor of the console library table open on "Hall Return"
# (stored as "Effector", shown as the effect icon): the icon pop-up.
scene_target=manager_tables_scene
scene_program=app/manager_tables_scene
scene_args=(icon-popup)
