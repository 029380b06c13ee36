# The vocabulary of the user-defined keys, knobs and the foot switch: the
# assignment tables, the channel option lists, the assignment texts, storing
# an assignment, and the key-in source and dynamics type names.
list(APPEND ZORVANGUI_SOURCES
  UserDefined/ZorvanUserDefined.h
  UserDefined/ZorvanUserDefinedDetail.h
  UserDefined/ZorvanUserDefinedTables.cpp
  UserDefined/ZorvanUserDefinedChannelLists.cpp
  UserDefined/ZorvanUserDefinedTexts.h
  UserDefined/ZorvanUserDefinedTexts.cpp
  UserDefined/ZorvanUserDefinedStore.h
  UserDefined/ZorvanUserDefinedStore.cpp
  UserDefined/ZorvanKeyInSourceNames.h
  UserDefined/ZorvanKeyInSourceNames.cpp
)
list(APPEND ZORVANGUI_TESTS
  UserDefined/tests/userdef_tables_test.cpp
  UserDefined/tests/userdef_lists_test.cpp
  UserDefined/tests/userdef_texts_test.cpp
  UserDefined/tests/userdef_store_test.cpp
)

# libFuzzer target over the assignment texts: built only by
# UserDefined/fuzz/build.sh (clang), never by CI.
if(ZV_USERDEF_FUZZ)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/UserDefined/fuzz ${CMAKE_CURRENT_BINARY_DIR}/UserDefined/fuzz)
endif()
