# The mute group name keyboard on group 4.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-keyboard-mutegroup-name)
