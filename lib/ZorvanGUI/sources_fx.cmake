# The effect editor page: the effect types and their layouts.
list(APPEND ZORVANGUI_SOURCES
  FX/ZorvanEffectType.h
  FX/ZorvanEffectType.cpp
  FX/ZorvanFxLayouts.h
  FX/ZorvanFxLayouts.cpp
  FX/Widget_Fx.h
  FX/Widget_Fx.cpp
)
list(APPEND ZORVANGUI_TESTS
  FX/tests/fx_test.cpp
)

# The screenshot scene "zorvan-fx" (scripts/scenes/zorvan-fx.sh).
zorvan_gui_scene(zorvan_fx_scene ${CMAKE_CURRENT_SOURCE_DIR}/FX/tests/zorvan_fx_scene.cpp)
