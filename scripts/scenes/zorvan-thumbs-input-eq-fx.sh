# Overview channel bars of every channel kind of a QZ6 with the real module
# thumbnails: EQ curves (PEQ on, PEQ off with the high-pass on, one-knob),
# input gain and source, gate, effects sends, graphic EQ, assign and
# automixer, several modules on and off, meters fed from meter data blocks.
scene_target=zorvangui_scenes
scene_program=lib/ZorvanGUI/zorvangui_scenes
scene_args=(zorvan-thumbs-input-eq-fx)
