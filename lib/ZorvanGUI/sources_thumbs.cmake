# The module thumbnails of the input, EQ, gate, effects, graphic EQ, assign
# and automixer, the PEQ response calculator and the channel-to-port mapping.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/ZorvanModuleThumbs.h
  Common/SelChModule/ZorvanModuleThumbs.cpp
  Common/SelChModule/ZorvanPortMapping.h
  Common/SelChModule/ZorvanPortMapping.cpp
  Common/SelChModule/ZorvanPEQResponse.h
  Common/SelChModule/ZorvanPEQResponse.cpp
  Common/SelChModule/Widget_ModuleThumbEQ.h
  Common/SelChModule/Widget_ModuleThumbEQ.cpp
  Common/SelChModule/Widget_ModuleThumbInput.h
  Common/SelChModule/Widget_ModuleThumbInput.cpp
  Common/SelChModule/Widget_ModuleThumbFxGateGEQ.h
  Common/SelChModule/Widget_ModuleThumbFxGateGEQ.cpp
  Common/SelChModule/Widget_ModuleThumbAssign.h
  Common/SelChModule/Widget_ModuleThumbAssign.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/thumbs_a_mapping_test.cpp
  Common/SelChModule/tests/thumbs_a_eq_test.cpp
  Common/SelChModule/tests/thumbs_a_input_test.cpp
  Common/SelChModule/tests/thumbs_a_fx_test.cpp
  Common/SelChModule/tests/thumbs_a_assign_test.cpp
)

# The screenshot scene "zorvan-thumbs" (scripts/scenes/zorvan-thumbs.sh).
zorvan_gui_scene(zorvan_thumbs_scene ${CMAKE_CURRENT_SOURCE_DIR}/Common/SelChModule/tests/zorvan_thumbs_scene.cpp)
