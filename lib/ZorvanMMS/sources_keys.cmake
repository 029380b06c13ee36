# User-defined keys and the foot switch: key base and factory, key manager,
# the key functions and the services they reach outside the memory.
target_sources(ZorvanMMS PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanKeyPanelId.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanKeyServices.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanKeyServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanUserDefinedKey.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanUserDefinedKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanUserDefinedKeyManager.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanUserDefinedKeyManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanKeyFunctions.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanKeyFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanKeyPages.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanKeyPages.cpp
)
target_link_libraries(ZorvanMMS PUBLIC ModelFramework Qt5::Core)
list(APPEND ZORVANMMS_EXTRA_TESTS
  tests/keys_base_test.cpp
  tests/keys_manager_test.cpp
  tests/keys_functions_test.cpp
  tests/keys_pages_test.cpp
)
