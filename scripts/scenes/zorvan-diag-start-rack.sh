# The diagnostic screen's Start page (rack table, QZ-RACK).
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-diag-start-rack)
