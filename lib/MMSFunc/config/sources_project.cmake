# The console's rules for projects, user levels and data conversion.
list(APPEND MMSFUNCCONFIG_SOURCES
  mmsf_DataConverterImplForQZ.h
  mmsf_DataConverterImplForQZ.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/converter_test.cpp
)
# The console's user-level filter and user-level data.
list(APPEND MMSFUNCCONFIG_SOURCES
  mmsf_UserLevelFilterImplForQZ.h
  mmsf_UserLevelFilterImplForQZ.cpp
  mmsf_UserLevelImplForQZ.h
  mmsf_UserLevelImplForQZ.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/project_config_test_support.h
  tests/userlevel_test.cpp
)
# The channel-library engine.
list(APPEND MMSFUNCCONFIG_SOURCES
  mmsf_ChLibraryContentsImplForQZ.h
  mmsf_ChLibraryContentsImplForQZ.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/libcontents_test.cpp
)
# The console's library item (channel presets).
list(APPEND MMSFUNCCONFIG_SOURCES
  mmsf_LibraryItemImplForQZ.h
  mmsf_LibraryItemImplForQZ.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/libitem_test.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/project_exclusive_test.cpp
)
# The console's selective loader (pre-check).
list(APPEND MMSFUNCCONFIG_SOURCES
  mmsf_SelectedItemLoaderForQZ.h
  mmsf_SelectedItemLoaderForQZ.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/selectiveloader_test.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/selectiveload_commit_test.cpp
)
# The console's load-item selector and the library lists over the console's
# items.
list(APPEND MMSFUNCCONFIG_SOURCES
  mmsf_LoadItemSelectorForQZ.h
  mmsf_LoadItemSelectorForQZ.cpp
)
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/loaditemselectorqz_test.cpp
  tests/librarylist_qz_test.cpp
)
# Backups under failing file steps.
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/fault_sweep_backup_test.cpp
)
# Project saves, stores and loads under failing file steps.
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/fault_sweep_project_test.cpp
)
# Library items under failing file steps.
list(APPEND MMSFUNCCONFIG_EXTRA_TESTS
  tests/fault_sweep_library_test.cpp
)
