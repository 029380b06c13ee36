# The patch confirmation (INPUT 5 -> SLOT 5) over the input page.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-confirm-patch)
