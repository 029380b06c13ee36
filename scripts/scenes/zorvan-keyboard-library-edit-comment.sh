# The library keyboard editing Lead Vocal, its comment's box taken for
# typing: the whole comment of 32 characters ("MD441 & SM7B, HPF 80 Hz, 4 dB
# up") shows, its first letter not scrolled out at the box's left edge.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-keyboard-library-edit-comment)
