# The developer's debug console window wired to the core's debug-console
# thread, after "/thread tlist" (the editor's threads, running) and the Top
# module's help with its list of the eleven command modules.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-debug-console)
