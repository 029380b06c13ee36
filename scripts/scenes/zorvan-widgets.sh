# The console widgets: sliders in styles 0-7, meters in styles 9, 10 and 21,
# a scrolling label and the system message strip showing a warning, built by
# the console widget factory over the QZ6 memory.
scene_target=zorvan_widgets_scene
scene_program=lib/ZorvanGUI/zorvan_widgets_scene
scene_args=()
