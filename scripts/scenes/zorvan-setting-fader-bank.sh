# The custom fader bank with a ROLL OUT run.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-fader-bank)
