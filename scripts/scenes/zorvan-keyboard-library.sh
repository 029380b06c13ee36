# The library keyboard storing CH1 as a new item.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-keyboard-library)
