# The preference screen's others page with the frame-rate list open on 29.97D.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-preference-frame-rate)
