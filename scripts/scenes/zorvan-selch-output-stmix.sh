# The output page of a stereo Mix pair with its OMNI OUT ports and SUB area.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-output-stmix)
