# The scene screen on bank A sorted by fade, descending, with the header's
# arrow.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-scene-sorted-fade)
