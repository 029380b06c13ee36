# The memory explorer's snapshot list over a stand-in store of twelve
# slots (five used, names and identifiers shown), the slot "Verse" pressed
# so that store and recall are enabled.
scene_target=mms_explorer_scenes
scene_program=lib/mms_explorer/mms_explorer_scenes
scene_args=(snapshot-list)
