# The maintenance screen on its input port-trim page (QZ6).
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-maintenance-input-port-trim)
