# zorvan-setting-log-scene-failures on the QZ-RACK's memory and scene banks: a
# refused scene store, one onto a full disk of a long title and a refused
# recall, each row whole in the Log screen's column.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-log-scene-failures-qzrack)
