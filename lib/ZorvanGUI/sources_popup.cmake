# The pop-up base of "LayerIncoming", the focusable value label, the effect
# page's tempo, note and delay-time controls and the FX type chooser.
list(APPEND ZORVANGUI_SOURCES
  Popup/View_AbstractIncoming.h
  Popup/View_AbstractIncoming.cpp
  Popup/Widget_FocusableLabel.h
  Popup/Widget_FocusableLabel.cpp
  Popup/Widget_Fx_TimeControls.cpp
  FX/View_FxSelectType.h
  FX/View_FxSelectType.cpp
)
list(APPEND ZORVANGUI_TESTS
  Popup/tests/popup_test.cpp
  FX/tests/fx_chooser_test.cpp
)

# The screenshot scene "zorvan-popup" (scripts/scenes/zorvan-popup.sh).
zorvan_gui_scene(zorvan_popup_scene ${CMAKE_CURRENT_SOURCE_DIR}/Popup/tests/zorvan_popup_scene.cpp)
