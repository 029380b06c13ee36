# The OMNI OUT patch screen on QZ6 with a port of the second page selected.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-omni-out)
