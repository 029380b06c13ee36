# The diagnostic screen's Main page after TOTAL: the Total group's categories.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-diag-main-total)
