# The slot set-up screen with rack 1 online: the DIP switch alert on its unit button, its lamps, quick-config and +48V master plates and versions.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-setting-slot-rack-alert)
