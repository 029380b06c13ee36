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
)

