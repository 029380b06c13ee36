# Module thumbnails: compressor, delay, ducker, fader, sends to AUX, member,
# member list, output, send from, leveler and library.
list(APPEND ZORVANGUI_SOURCES
  Common/SelChModule/ZorvanModuleThumbs2.h
  Common/SelChModule/ZorvanModuleThumbs2.cpp
  Common/SelChModule/Widget_ModuleThumbDynamics.h
  Common/SelChModule/Widget_ModuleThumbDynamics.cpp
  Common/SelChModule/Widget_ModuleThumbFader.h
  Common/SelChModule/Widget_ModuleThumbFader.cpp
  Common/SelChModule/Widget_ModuleThumbAUX.h
  Common/SelChModule/Widget_ModuleThumbAUX.cpp
  Common/SelChModule/Widget_ModuleThumbMember.h
  Common/SelChModule/Widget_ModuleThumbMember.cpp
)
list(APPEND ZORVANGUI_TESTS
  Common/SelChModule/tests/thumbs_b_test.cpp
)

# The screenshot scene "zorvan-thumbs2" (scripts/scenes/zorvan-thumbs2.sh).
zorvan_gui_scene(zorvan_thumbs2_scene ${CMAKE_CURRENT_SOURCE_DIR}/Common/SelChModule/tests/zorvan_thumbs2_scene.cpp)
