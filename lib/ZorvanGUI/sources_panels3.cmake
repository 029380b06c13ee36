# The selected-channel graphic-EQ panel with its overview graph, and the
# selected-channel input panel.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/ZorvanGEQOverview.h
  Common/SelChModule/ZorvanGEQOverview.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/panels_c_overview_test.cpp
)
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/Widget_SelChModuleGEQ.h
  Common/SelChModule/Widget_SelChModuleGEQ.cpp
  Common/SelChModule/Widget_SelChModuleInput.h
  Common/SelChModule/Widget_SelChModuleInput.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/panels_c_geq_test.cpp
  Common/SelChModule/tests/panels_c_input_test.cpp
)

# The screenshot scene "zorvan-panels3" (scripts/scenes/zorvan-panels3.sh).
zorvan_gui_scene(zorvan_panels3_scene ${CMAKE_CURRENT_SOURCE_DIR}/Common/SelChModule/tests/zorvan_panels3_scene.cpp)
