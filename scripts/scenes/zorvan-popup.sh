# The effect page in tempo sync with its note symbols and BPM, the FX type
# chooser sliding in over it and fully shown, and the output delay's
# readouts in four units, on the QZ6 console GUI.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-popup)
