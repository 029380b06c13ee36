# The PEQ panel of the selected channel, its response graph and the
# operations it shares with the EQ page.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/ZorvanEQPageOps.h
  Common/SelChModule/ZorvanEQPageOps.cpp
  Common/SelChModule/ZorvanPEQGraph.h
  Common/SelChModule/ZorvanPEQGraph.cpp
  Common/SelChModule/Widget_SelChModuleEQ.h
  Common/SelChModule/Widget_SelChModuleEQ.cpp
  Common/SelChModule/Widget_SelChModuleEQ_Layout.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/panels_b_graph_test.cpp
  Common/SelChModule/tests/panels_b_peq_test.cpp
)

# The screenshot scene "zorvan-panels2" (scripts/scenes/zorvan-panels2.sh).
zorvan_gui_scene(zorvan_panels2_scene ${CMAKE_CURRENT_SOURCE_DIR}/Common/SelChModule/tests/zorvan_panels2_scene.cpp)
