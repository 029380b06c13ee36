# The GEQ link confirmation of MIX 6.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-confirm-geq-link)
