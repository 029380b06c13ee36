# The meter screen on page x9: every block of the QZ6 at once.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-meter-x9)
