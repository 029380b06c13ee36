# Project files, user levels, fronts and the recursive lock.
list(APPEND MMSFUNC_SOURCES
  mmsf_RecursiveMutex.h
  mmsf_RecursiveMutex.cpp
  mmsf_UserLevel.h
  mmsf_UserLevel.cpp
  mmsf_SelectiveLoader.h
  mmsf_SelectiveLoader.cpp
)
list(APPEND MMSFUNC_EXTRA_TESTS
  tests/project_test_support.h
  tests/fronts_test.cpp
  tests/project_test.cpp
)
list(APPEND MMSFUNC_SOURCES
  mmsf_ProjectFolders.h
  mmsf_ProjectFolders.cpp
)
list(APPEND MMSFUNC_SOURCES
  mmsf_DataConverter.h
  mmsf_DataConverter.cpp
)
