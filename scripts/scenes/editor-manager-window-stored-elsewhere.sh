# The library and scene manager window on its Scene tab just after the user
# switched to it from the Library tab, while which a scene was stored into
# A06 of bank A (as the console's scene screen stores; the list's notice
# reached only the Library tab): the Scene tab read its bank as it showed,
# so A06 holds the stored "Soundcheck", selected, not an empty number a
# drop would silently fill.
scene_target=manager_window_scene
scene_program=app/manager_window_scene
scene_args=(stored-elsewhere)
