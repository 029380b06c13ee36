# The EQ page of the mono bus with its LPF on and focused.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-eq-mono)
