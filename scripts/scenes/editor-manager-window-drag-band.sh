# The library and scene manager window, the Library tab with a console item
# held over the PC table's folder row: the drop band over the folder.
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(drag-band)
