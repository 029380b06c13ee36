# The memory explorer over the QZ6 memory: the search window with
# the results of a keyword.
scene_target=mms_explorer_scenes
scene_program=lib/mms_explorer/mms_explorer_scenes
scene_args=(search)
