# The memory explorer over the QZ6 memory: the model tree opened at
# Mixing/InputChannel/Label, five monitored rows (one changed, so red), hex
# on and the slider bound to the current row.
scene_target=mms_explorer_scenes
scene_program=lib/mms_explorer/mms_explorer_scenes
scene_args=(explorer)
