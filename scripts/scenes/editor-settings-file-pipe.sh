# The editor on qz6 offline with a named pipe at its settings file's name: the start's warning that the settings cannot be saved, the file being no regular file.
scene_target=editor_settings_file_scene
scene_program=app/editor_settings_file_scene
