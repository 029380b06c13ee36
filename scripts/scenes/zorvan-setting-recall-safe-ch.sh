# The recall-safe CH page on QZ6 with a partial header column.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-recall-safe-ch)
