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
  Strip/faderbank_EditorFaderBank.h
  Strip/faderbank_EditorFaderBank.cpp
  Strip/expr_EditorLevelExpression.h
  Strip/expr_EditorLevelExpression.cpp
  Strip/widget_EditorChStripMeter.h
  Strip/widget_EditorChStripMeter.cpp
  Strip/widget_EditorChNamePlate.h
  Strip/widget_EditorChNamePlate.cpp
  Strip/widget_EditorChStripSlider.h
  Strip/widget_EditorChStripSlider.cpp
  Strip/widget_EditorChStrip.h
  Strip/widget_EditorChStrip.cpp
  Strip/widget_EditorChStripUnit.h
  Strip/widget_EditorChStripUnit.cpp
  Views/view_EditorAbstractChStrip.h
  Views/view_EditorAbstractChStrip.cpp
  Views/view_EditorChStrip.h
  Views/view_EditorChStrip.cpp
  Views/view_EditorMasterStrip.h
  Views/view_EditorMasterStrip.cpp
  Views/view_EditorPanels.h
  Views/view_EditorPanels.cpp
)
list(APPEND ZVEDITOR_TESTS
  Views/tests/frame_widgets_test.cpp
  Views/tests/frame_views_test.cpp
  Strip/tests/frame_strip_test.cpp
)
# The frame tests include their support header beside them.
if(ZV_BUILD_TESTS)
  cmake_language(DEFER CALL target_include_directories ZvEditor_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/Views/tests)
endif()

# The screenshot scenes "editor-frame" and "editor-frame-group"
# (scripts/scenes/editor-frame*.sh).
if(ZV_BUILD_TESTS)
  add_executable(editor_frame_scene Views/tests/editor_frame_scene.cpp tests/editor_lsan.cpp)
  target_link_libraries(editor_frame_scene PRIVATE zv_common ZvEditor)
  set_target_properties(editor_frame_scene PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/app)
  cmake_language(DEFER CALL add_dependencies editor_frame_scene ZvFonts)
endif()
