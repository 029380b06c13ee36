# The tool bar at twice its size: a selected scene blinking against the last one, the
# meter bridge with an over mark and the account; then the recalled scene, the meter tab
# and the CUE message.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-toolbar)
