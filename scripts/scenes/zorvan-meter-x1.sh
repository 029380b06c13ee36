# The meter screen on page x1: inputs 1-8 with names, colours, an over, held levels and fader marks.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-meter-x1)
