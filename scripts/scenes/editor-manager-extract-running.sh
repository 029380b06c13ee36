# The project-file extraction dialog during a run: the progress text shows
# the item being written.
scene_target=manager_tables_scene
scene_program=app/manager_tables_scene
scene_args=(extract-running)
