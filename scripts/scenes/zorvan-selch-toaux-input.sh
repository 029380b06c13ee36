# The send-to-AUX page of CH1: its sends to the Mix buses.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-toaux-input)
