# The library and scene manager window, the Library tab: a PC folder with a
# subfolder and library files beside bank A (protected row, icons, colours,
# ratings), one console row selected.
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(library)
