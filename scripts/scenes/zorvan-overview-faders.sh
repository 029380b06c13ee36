# The overview of input bank 1 in fader mode with its meters fed, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-overview-faders)
