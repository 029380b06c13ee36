# The slot set-up screen's loudspeaker tab: rows in the four mute states with their lamps and outputs.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-slot-loudspeakers)
