# The fade-time grid of the QZ6 while a scene is stored.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-service-fadetime)
