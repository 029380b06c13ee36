# The effect editor page of one effect per family: hall reverb, mono delay
# (bypassed, second page), chorus, multiband compressor and dual pitch, each
# on its own effect memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-fx)
