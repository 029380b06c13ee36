# The scene screen on bank A: six stored scenes, one current, one locked,
# one fading, the selected one with its long title scrolling.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-scene-bank-a)
