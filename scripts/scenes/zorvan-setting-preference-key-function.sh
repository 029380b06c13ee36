# The preference screen's key function page, home key on CH Strip and Selected Channel.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-preference-key-function)
