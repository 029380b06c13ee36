# The editor shell's parts of the console GUI: the opening splash, the line
# edit with its desktop edit menu, the confirmation bases (one of them for
# the selected channel) and the save/load progress confirmation.
list(APPEND ZORVANGUI_SOURCES
  Main/View_OpeningSplash.h
  Main/View_OpeningSplash.cpp
  Main/Widget_ZorvanLineEdit.h
  Main/Widget_ZorvanLineEdit.cpp
  Confirmation/View_AbstractConfirmation.h
  Confirmation/View_AbstractConfirmation.cpp
  Confirmation/View_AbstractConfirmationSelCh.h
  Confirmation/View_AbstractConfirmationSelCh.cpp
  Confirmation/View_ConfirmProgressBarSaveLoad.h
  Confirmation/View_ConfirmProgressBarSaveLoad.cpp
)
list(APPEND ZORVANGUI_TESTS
  tests/shell_test.cpp
  tests/shell_confirmation_test.cpp
)
