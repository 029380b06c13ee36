# The project-file extraction dialog after a run over a project with a stored
# name that leaves its folder: "Error Occurred!!", the dialog stays.
scene_target=manager_tables_scene
scene_program=app/manager_tables_scene
scene_args=(extract-failed)
