# The selected-channel module panels: the parameter label, the panel base
# and the gate and compressor panels.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/Widget_ParameterLabel.h
  Common/SelChModule/Widget_ParameterLabel.cpp
  Common/SelChModule/Widget_SelChModuleAbstract.h
  Common/SelChModule/Widget_SelChModuleAbstract.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/panels_test_support.h
  Common/SelChModule/tests/panels_a_base_test.cpp
)
