# The input page of CH3 patched to USB (D.Gain only).
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-selch-input-usb)
