# The slot set-up screen's loudspeaker list with rows in the four mute states.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-slot-loudspeakers)
