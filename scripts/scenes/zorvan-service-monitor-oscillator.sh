# The monitor screen's OSCILLATOR page in burst noise with its send plates.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-service-monitor-oscillator)
