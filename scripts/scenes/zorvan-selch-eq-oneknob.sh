# The EQ page of Mix 2 in one-knob mode "Loudness" at depth 70.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-eq-oneknob)
