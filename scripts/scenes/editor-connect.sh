# The editor (QZ6, 100 %) with the connect pop-up listing the stand-in
# consoles that answer the discovery on loopback ("Monitor World" takes no
# more connections: its row carries the no-entry picture); the About and Legal
# dialogs are saved beside it (editor-connect-about.png, -legal.png).
scene_target=editor_connect_scene
scene_program=app/editor_connect_scene
scene_args=()
