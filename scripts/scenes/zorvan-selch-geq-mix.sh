# The graphic-EQ page of MIX 3 with bands raised and lowered.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-geq-mix)
