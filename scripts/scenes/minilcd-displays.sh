# Two mini-LCD displays (1 bit, 128 x 64; 16 bits, 160 x 80) built by device
# commands and composed from three layers: a two-line text, a rounded bar and
# a bitmap region, painted four times enlarged.
scene_target=minilcd_displays_scene
scene_program=lib/mini_lcd/minilcd_displays_scene
scene_args=()
