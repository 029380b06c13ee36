# The meter screen on page x3 with the stereo, sub and monitor block in the middle.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-meter-x3)
