# The input list's DCA table over QZ6 memory in a bare table view: the eight
# DCA groups with names, icons and colour marks.
scene_target=inputlist_tables_scene
scene_program=app/inputlist_tables_scene
scene_args=(dca)
