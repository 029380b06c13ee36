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
