# The input page of CH7 & 8 linked with Gain Unlink held.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-input-pair-unlink)
