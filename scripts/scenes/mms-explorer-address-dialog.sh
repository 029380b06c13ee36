# The memory explorer over the QZ6 memory: the address dialog over a
# range of two levels (and one level outside any array).
scene_target=mms_explorer_scenes
scene_program=lib/mms_explorer/mms_explorer_scenes
scene_args=(address-dialog)
