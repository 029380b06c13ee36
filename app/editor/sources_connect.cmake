# The editor's connection panel with its connect and disconnect pop-ups, the
# drag and drop of library files and the About and Legal dialogs.
list(APPEND ZVEDITOR_SOURCES
  DragDrop/ZorvanEditorDragDrop.h
  DragDrop/ZorvanEditorDragDrop.cpp
)
list(APPEND ZVEDITOR_TESTS
  DragDrop/tests/dragdrop_test.cpp
)
