# The input-list window over QZ6 memory (input): names, colours, icons, the
# stereo links CH 7/CH 8 and AUX 1/AUX 2, OMNI OUT 1 patched to AUX 1.
scene_target=inputlist_window_scene
scene_program=app/inputlist_window_scene
scene_args=(input)
