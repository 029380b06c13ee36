# The recycling scene list scrolled by half a row, the compressor, expander,
# gate and ducker curves side by side, and a drum picker of months.
scene_target=zorvan_lists_scene
scene_program=lib/ZorvanGUI/zorvan_lists_scene
scene_args=()
