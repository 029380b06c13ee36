# The log screen with a scene store the bank's folder refused, one of a
# scene with a long title onto a full disk and a recall refused for a
# damaged layout: each row whole, the scene by its number and title, a long
# title shortened in its middle, never a reason.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-log-scene-failures)
