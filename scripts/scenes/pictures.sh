# The house look of the resource tree: a console screen put together from the
# pictures, every button state, meters, knobs, channel icons in three sizes and
# two colours, tool-bar, menu, effect and file glyphs.
scene_target=zv_pictures_showcase
scene_program=resources/zv_pictures_showcase
scene_args=()
