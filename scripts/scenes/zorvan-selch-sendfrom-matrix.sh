# The send-from page of a paired Matrix: no pre keys, a balance on the paired Mix.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-sendfrom-matrix)
