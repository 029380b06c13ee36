# The assign page of CH3: safes, DCA plates and mute-group buttons.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-assign-input)
