# The authorization keyboard unlocking account 4, password masked.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-keyboard-authorization)
