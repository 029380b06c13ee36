# The selected-channel graphic-EQ panel with its overview graph, and the
# selected-channel input panel.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/ZorvanGEQOverview.h
  Common/SelChModule/ZorvanGEQOverview.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/panels_c_overview_test.cpp
)
