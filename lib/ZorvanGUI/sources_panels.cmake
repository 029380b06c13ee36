# The selected-channel module panels: the parameter label, the panel base
# and the gate and compressor panels.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/Widget_ParameterLabel.h
  Common/SelChModule/Widget_ParameterLabel.cpp
  Common/SelChModule/Widget_SelChModuleAbstract.h
  Common/SelChModule/Widget_SelChModuleAbstract.cpp
  Common/SelChModule/Widget_SelChModuleGateComp.h
  Common/SelChModule/Widget_SelChModuleGateComp.cpp
  Common/SelChModule/Widget_SelChModuleGate.h
  Common/SelChModule/Widget_SelChModuleGate.cpp
  Common/SelChModule/Widget_SelChModuleComp.h
  Common/SelChModule/Widget_SelChModuleComp.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/panels_test_support.h
  Common/SelChModule/tests/panels_a_base_test.cpp
  Common/SelChModule/tests/panels_a_dynamics_test.cpp
)

# The screenshot scene "zorvan-panels" (scripts/scenes/zorvan-panels.sh).
zorvan_gui_scene(zorvan_panels_scene ${CMAKE_CURRENT_SOURCE_DIR}/Common/SelChModule/tests/zorvan_panels_scene.cpp)
