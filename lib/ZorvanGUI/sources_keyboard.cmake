# The text boxes of the keyboard screens and of the editor's connection
# dialog: the line edit box with CLEAR, its touch edit pop-up and the IPv4
# address box.
list(APPEND ZORVANGUI_SOURCES
  Keyboard/Widget_PopupEditMenu.h
  Keyboard/Widget_PopupEditMenu.cpp
  Keyboard/Widget_LineEdit.h
  Keyboard/Widget_LineEdit.cpp
  Keyboard/Widget_LineEditIPAddress.h
  Keyboard/Widget_LineEditIPAddress.cpp
)
list(APPEND ZORVANGUI_TESTS
  Keyboard/tests/keyboard_test.cpp
)
