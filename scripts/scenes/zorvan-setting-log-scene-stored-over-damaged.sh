# The log screen after Store on a scene number whose file is cut short and
# OK on the scene keyboard: the rows that say the file could not be read
# and where it was set aside (its Recovery folder), among others.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-log-scene-stored-over-damaged)
