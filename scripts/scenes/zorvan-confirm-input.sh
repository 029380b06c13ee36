# The input-source confirmation (CH9-16 to SLOT) over the overview.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-confirm-input)
