# The selected-channel overview of Mix 3: EQ, graphic EQ and compressor (the
# current module) panels with the library thumbnail.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selchview-mix)
