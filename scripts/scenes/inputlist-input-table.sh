# The input list's input table over QZ6 memory in a bare table view: channel
# names, icons and colour marks, INPUT/USB/SLOT choices with their port
# numbers, phantom power ("-" where the source has none), HPF and DCA marks,
# and the 10-pixel colour strip of each CH cell.
scene_target=inputlist_tables_scene
scene_program=app/inputlist_tables_scene
scene_args=(input)
