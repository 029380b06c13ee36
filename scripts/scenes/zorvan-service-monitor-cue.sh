# The monitor screen's CUE/MONITOR page: AFL, STEREO in mono, a 20 ms delay.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-service-monitor-cue)
