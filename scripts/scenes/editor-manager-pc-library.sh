# The library and scene manager's PC library pane as its data layer gives
# it, in a bare table view sorted by file name: library files of the QZ6
# (one protected, painted grey; an effect return in "FX RTN"; a Mix in
# "Output"), a folder, a project file that shows only its name and a damaged
# library file that shows only its name, every column at its default width.
scene_target=manager_pc_library_scene
scene_program=app/manager_pc_library_scene
scene_args=()
