# The channel attribute keyboard of CH2 on the drum icons.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-keyboard-chattribute-drums)
