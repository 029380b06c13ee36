# The editor frame: channel strips, fader banks, master section and the
# editor course's panels (strip widgets under Strip/, views under Views/).
list(APPEND ZVEDITOR_SOURCES
  Views/view_EditorFace.h
  Views/view_EditorFace.cpp
  Views/view_EditorAbstractPopup.h
  Views/view_EditorAbstractPopup.cpp
  Views/widget_EditorPopupConnectCell.h
  Views/widget_EditorPopupConnectCell.cpp
  Views/widget_EditorProgressIndicator.h
  Views/widget_EditorProgressIndicator.cpp
  Strip/widget_EditorLabelTextBox.h
  Strip/widget_EditorLabelTextBox.cpp
)
list(APPEND ZVEDITOR_TESTS
  Views/tests/frame_widgets_test.cpp
)
# The frame tests include their support header beside them.
if(ZV_BUILD_TESTS)
  cmake_language(DEFER CALL target_include_directories ZvEditor_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/Views/tests)
endif()
