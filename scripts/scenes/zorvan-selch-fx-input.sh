# The effect page of FX1 seen from CH1, a hall reverb.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-fx-input)
