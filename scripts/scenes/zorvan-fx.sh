# The effect editor page of one effect per family: hall reverb, mono delay
# (bypassed, second page), chorus, multiband compressor and dual pitch, each
# on its own effect memory.
scene_target=zorvan_fx_scene
scene_program=lib/ZorvanGUI/zorvan_fx_scene
scene_args=()
