# The custom fader bank confirmation for faders 3 to 6.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-confirm-custom-bank)
