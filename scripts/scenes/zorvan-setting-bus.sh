# Bus setup with one stereo and one mono AUX pair.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-bus)
