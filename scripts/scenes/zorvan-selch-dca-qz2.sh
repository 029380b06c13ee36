# The DCA assign page of DCA2 on a QZ2: 36 member plates.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-dca-qz2)
