# The overview of the GROUP fader bank before any DCA is chosen: the member
# strips are unused, then DCA 1 to 8, over the QZ6 memory.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-overview-group-bank)
