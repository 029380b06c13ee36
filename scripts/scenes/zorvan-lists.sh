# The recycling scene list scrolled by half a row, the compressor, expander,
# gate and ducker curves side by side, and a drum picker of months.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-lists)
