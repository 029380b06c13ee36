# Overview channel bars of every channel kind of a QZ6 with the compressor,
# delay, fader, sends-to-AUX, member, member-list, output and send-from
# thumbnails over the memory, modules on and off, and meters fed with meter
# data as the console sends it.
scene_target=zorvan_thumbs2_scene
scene_program=lib/ZorvanGUI/zorvan_thumbs2_scene
scene_args=()
