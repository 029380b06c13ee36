# The library and scene manager window, the Scene tab: bank A with A03's
# scene file cut short (as a power cut or a full disk leaves one): its place
# taken, "DAMAGED FILE" and the reason in red.
scene_target=manager_damaged_places_scene
scene_program=app/manager_damaged_places_scene
scene_args=(scene)
