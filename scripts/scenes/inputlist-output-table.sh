# The input list's output table over QZ6 memory in a bare table view: mixes,
# stereo mixes, matrices, stereo, mono and monitors with their OMNI OUT patch
# marks (one per port column) and the fixed SLOT numbers; the monitors show
# "-" for name, icon and colour.
scene_target=inputlist_tables_scene
scene_program=app/inputlist_tables_scene
scene_args=(output)
