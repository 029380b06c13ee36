# The date and time screen in the 12-hour layout with the time-zone list open.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-date-time)
