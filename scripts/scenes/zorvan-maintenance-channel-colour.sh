# The maintenance screen on its channel-colour calibration page (QZ6).
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-maintenance-channel-colour)
