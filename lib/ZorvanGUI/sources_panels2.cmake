# The PEQ panel of the selected channel, its response graph and the
# operations it shares with the EQ page.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/ZorvanEQPageOps.h
  Common/SelChModule/ZorvanEQPageOps.cpp
  Common/SelChModule/ZorvanPEQGraph.h
  Common/SelChModule/ZorvanPEQGraph.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/panels_b_graph_test.cpp
)
