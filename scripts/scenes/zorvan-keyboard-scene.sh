# The scene keyboard over the overview, storing A06 with Shift on.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-keyboard-scene)
