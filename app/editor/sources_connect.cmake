# The editor's connection panel with its connect and disconnect pop-ups, the
# drag and drop of library files and the About and Legal dialogs.
list(APPEND ZVEDITOR_SOURCES
  DragDrop/ZorvanEditorDragDrop.h
  DragDrop/ZorvanEditorDragDrop.cpp
)
list(APPEND ZVEDITOR_TESTS
  DragDrop/tests/dragdrop_test.cpp
)
list(APPEND ZVEDITOR_SOURCES
  Dialogs/ZorvanEditorModalDlg.h
  Dialogs/ZorvanEditorModalDlg.cpp
)
list(APPEND ZVEDITOR_TESTS
  Dialogs/tests/dialogs_test.cpp
)
list(APPEND ZVEDITOR_SOURCES
  Connect/ZorvanEditorConnectLink.h
  Connect/ZorvanEditorConnectLink.cpp
  Connect/View_EditorConnect.h
  Connect/View_EditorConnect.cpp
  Connect/View_EditorPopupDisconnect.h
  Connect/View_EditorPopupDisconnect.cpp
  Connect/View_EditorPopupConnect.h
  Connect/View_EditorPopupConnect.cpp
)
list(APPEND ZVEDITOR_TESTS
  Connect/tests/connect_views_test.cpp
)
list(APPEND ZVEDITOR_TESTS
  Connect/tests/connect_link_test.cpp
)
# The connection tests announce stand-in consoles with the discovery tests'
# loopback helpers.
if(ZV_BUILD_TESTS)
  cmake_language(DEFER CALL target_include_directories ZvEditor_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/lib/HSDP/tests ${CMAKE_CURRENT_SOURCE_DIR}/Connect/tests)
endif()
# The screenshot scene "editor-connect" (scripts/scenes/editor-connect.sh).
if(ZV_BUILD_TESTS)
  add_executable(editor_connect_scene ${CMAKE_CURRENT_SOURCE_DIR}/Connect/tests/editor_connect_scene.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/editor_lsan.cpp)
  target_link_libraries(editor_connect_scene PRIVATE zv_common ZvEditor)
  target_include_directories(editor_connect_scene PRIVATE
    ${PROJECT_SOURCE_DIR}/lib/HSDP/tests ${CMAKE_CURRENT_SOURCE_DIR}/Connect/tests)
  set_target_properties(editor_connect_scene PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/app)
  add_dependencies(editor_connect_scene ZvFonts)
endif()
