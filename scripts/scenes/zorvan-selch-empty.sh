# The empty selected-channel page beside the navigation strip of the monitor.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-empty)
