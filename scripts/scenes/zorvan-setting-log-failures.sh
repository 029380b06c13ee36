# The log screen with failed saves, stores, an export, a copy and an
# extraction among other records, two of names with control characters:
# each row leads with what failed, the file's name and the reason.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-log-failures)
