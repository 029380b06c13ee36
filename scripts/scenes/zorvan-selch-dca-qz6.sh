# The DCA assign page of DCA1 on a QZ6: 44 member plates.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-dca-qz6)
