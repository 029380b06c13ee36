# The effect page of FX2 seen from its return on the QZ-RACK memory: a stereo
# delay, bypassed, whose header carries the tempo keys beside R Safe and
# M Safe.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-fx-delay-header-qzrack)
