# The diagnostic screen's fader calibration page in state 4 (NEXT, move to -oo).
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-diag-fader-calib)
