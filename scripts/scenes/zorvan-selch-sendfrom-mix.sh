# The send-from page of Mix 1: the inputs' sends, eight strips to a page.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-sendfrom-mix)
