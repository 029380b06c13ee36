# The library and scene manager window, the Library tab: bank A with one
# item's file cut short: a row of its own after the others, "DAMAGED FILE"
# and the reason in red.
scene_target=manager_damaged_places_scene
scene_program=app/manager_damaged_places_scene
scene_args=(library)
