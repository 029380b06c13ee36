# The library screen of CH5 with Lead Vocal selected: its comment in the
# information label, on lines broken between words (never inside a word
# that fits a line).
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-library-comment)
