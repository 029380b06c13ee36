# The effect page in tempo sync with its note symbols and BPM, the FX type
# chooser sliding in over it and fully shown, and the output delay's
# readouts in four units, on the QZ6 console GUI.
scene_target=zorvan_popup_scene
scene_program=lib/ZorvanGUI/zorvan_popup_scene
scene_args=()
