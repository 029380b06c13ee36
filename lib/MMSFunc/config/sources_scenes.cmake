# Scenes: the console's scene filters (recall safe, focus recall, library
# filter, copy and paste), the scene item and the scene-list rules.
list(APPEND MMSFUNCCONFIG_SOURCES
  mmsf_SceneFilterImplForQZ.h
  mmsf_SceneFilterImplForQZ.cpp
  mmsf_RecallSafeImplForQZ.h
  mmsf_RecallSafeImplForQZ.cpp
  mmsf_FocusRecallImplForQZ.h
  mmsf_FocusRecallImplForQZ.cpp
  mmsf_LibraryFilterImplForQZ.h
  mmsf_LibraryFilterImplForQZ.cpp
  mmsf_SceneItemImplForQZ.h
  mmsf_SceneItemImplForQZ.cpp
  mmsf_SceneListImplForQZ.h
  mmsf_SceneListImplForQZ.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/scenes_test_support.h
  tests/scenefilter_test.cpp
  tests/sceneitem_test.cpp
  tests/scenelist_test.cpp
)
# Every scene-list operation under failing file steps.
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/fault_sweep_scenes_test.cpp
)
