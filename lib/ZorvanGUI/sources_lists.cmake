# Long lists, dynamics curves and pickers: the recycling table and its cell
# base, the compressor and gate transfer curves, the drum picker, and the
# service screens' list rows, list-model template and image widgets.
list(APPEND ZORVANGUI_SOURCES
  Common/ZorvanTable.h
  Common/ZorvanTable.cpp
  Common/Widget_AbstractCurve.h
  Common/Widget_AbstractCurve.cpp
  Common/Widget_CompCurve.h
  Common/Widget_CompCurve.cpp
  Common/Widget_GateCurve.h
  Common/Widget_GateCurve.cpp
  Common/Widget_Picker.h
  Common/Widget_Picker.cpp
  Service/ZorvanItemCache.h
  Service/ZorvanItemCache.cpp
  Service/ZorvanImageWidget.h
  Service/ZorvanImageWidget.cpp
)
list(APPEND ZORVANGUI_TESTS
  Service/tests/itemcache_test.cpp
  Common/tests_lists/table_test.cpp
  Common/tests_lists/curves_test.cpp
  Common/tests_lists/picker_test.cpp
)
# Built on their own so that the test program's unity batches of the other
# lists stay as they are.
set_source_files_properties(
  Service/tests/itemcache_test.cpp
  Common/tests_lists/table_test.cpp
  Common/tests_lists/curves_test.cpp
  Common/tests_lists/picker_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)


# The screenshot scene "zorvan-lists" (scripts/scenes/zorvan-lists.sh).
zorvan_gui_scene(zorvan_lists_scene ${CMAKE_CURRENT_SOURCE_DIR}/Common/tests_lists/zorvan_lists_scene.cpp)
