# The console widgets: sliders in styles 0-7, meters in styles 9, 10 and 21,
# a scrolling label and the system message strip showing a warning, built by
# the console widget factory over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-widgets)
