# The console views, navigation, input, pop-up and context menus, name
# plates, module thumbnails, channel bars and on buttons.
list(APPEND ZORVANGUI_SOURCES
  ZorvanContextMenu.h
  ZorvanContextMenu.cpp
  ZorvanView.h
  ZorvanView.cpp
  ZorvanGUISystem_Navigation.cpp
  ZorvanGUISystem_Input.cpp
  Common/Widget_PopupMenu.h
  Common/Widget_PopupMenu.cpp
)
list(APPEND ZORVANGUI_TESTS
)
list(APPEND ZORVANGUI_SOURCES
  Common/Widget_ChNamePlate.h
  Common/Widget_ChNamePlate.cpp
  Common/Widget_AbstractModuleThumb.h
  Common/Widget_AbstractModuleThumb.cpp
)
list(APPEND ZORVANGUI_SOURCES
  Common/Widget_ChBar.h
  Common/Widget_ChBar.cpp
)
list(APPEND ZORVANGUI_SOURCES
  Common/Widget_FaderOnButton.h
  Common/Widget_FaderOnButton.cpp
)
list(APPEND ZORVANGUI_SOURCES
  View_ContextMenu.h
  View_ContextMenu.cpp
)
list(APPEND ZORVANGUI_TESTS
  tests/navigation_test.cpp
)
list(APPEND ZORVANGUI_TESTS
  tests/consolewidgets_test.cpp
)

# The screenshot scene "zorvan-bars" (scripts/scenes/zorvan-bars.sh).
zorvan_gui_scene(zorvan_bars_scene ${CMAKE_CURRENT_SOURCE_DIR}/tests/zorvan_bars_scene.cpp)
