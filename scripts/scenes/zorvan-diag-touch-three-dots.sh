# The touch check of the self-test after three fingers (green, magenta, cyan).
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-diag-touch-three-dots)
