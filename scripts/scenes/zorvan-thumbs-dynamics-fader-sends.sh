# Overview channel bars of every channel kind of a QZ6 with the compressor,
# delay, fader, sends-to-AUX, member, member-list, output and send-from
# thumbnails over the memory, modules on and off, and meters fed with meter
# data as the console sends it.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-thumbs-dynamics-fader-sends)
