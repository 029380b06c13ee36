# The widget gallery: the test course of 800 x 480 with every widget type of
# the factory bound to parameters of the QZ6 "Mixing" field.
scene_target=gui_gallery
scene_program=lib/UI/GUIWidget/gui_gallery
scene_args=()
