# The delay page of ST IN 2L with the delay keyboard opened in feet.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-delay-keyboard-feet)
