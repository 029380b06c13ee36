# The colour editor of the console library table open on "Kick In": the
# colour pop-up with its eight swatches and "OFF".
scene_target=manager_tables_scene
scene_program=app/manager_tables_scene
scene_args=(colour-popup)
