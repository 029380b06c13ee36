# The insert effect page of StMix 7, a chorus.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-fx-insert)
