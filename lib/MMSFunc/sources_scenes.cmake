# Scenes: the scene item front and its recall undo cache, the scene list, the
# load-item selector.
list(APPEND MMSFUNC_SOURCES
  mmsf_SceneItem.h
  mmsf_SceneItem.cpp
  mmsf_SceneList.h
  mmsf_SceneList.cpp
  mmsf_LoadItemSelector.h
  mmsf_LoadItemSelector.cpp
)
list(APPEND MMSFUNC_EXTRA_TESTS
  tests/scenes_test_support.h
  tests/sceneitem_front_test.cpp
  tests/loaditemselector_test.cpp
)
