# The core's services of the console link and the views: the debug-console
# thread, the console event texts, the channel-strip collection and the copy
# buffer.
list(APPEND ZORVANCORE_SOURCES
    ZorvanDebugConsoleThread.h
    ZorvanDebugConsoleThread.cpp
    ZorvanLinkServices.h
    ZorvanLinkServices.cpp
    ZorvanEventText.h
    ZorvanEventText.cpp
    ZorvanChStripCollection.h
    ZorvanChStripCollection.cpp
    ZorvanCopyBuffer.h
    ZorvanCopyBuffer.cpp
    ZorvanCopyBufferLists.cpp
)
list(APPEND ZORVANCORE_TESTS
    tests/ZorvanEventText_test.cpp
    tests/ZorvanChStripCollection_test.cpp
    tests/ZorvanCopyBuffer_test.cpp
    tests/ZorvanCopyBufferLists_test.cpp
)
list(APPEND ZORVANCORE_EXTRA_LIBS dbgc_commands dbgc_monitor ComCore)

# Stand-ins for the GUI system that the tests of these services need (Qt
# objects, so built with moc apart from the test program).
if(ZV_BUILD_TESTS)
  add_library(ZorvanCoreLinkTestSupport STATIC
    tests/link_support/link_gui_standin.h
    tests/link_support/link_tcp_client.h
    tests/link_support/link_fake_lists.h
    tests/link_support/link_gui_standin.cpp)
  set_target_properties(ZorvanCoreLinkTestSupport PROPERTIES AUTOMOC ON)
  target_include_directories(ZorvanCoreLinkTestSupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/link_support)
  target_link_libraries(ZorvanCoreLinkTestSupport PUBLIC Qt5::Core MMSFunc PRIVATE zv_common)
  list(APPEND ZORVANCORE_EXTRA_TEST_LIBS ZorvanCoreLinkTestSupport)
endif()

# libFuzzer target over the event appliers: built only by
# fuzz_events/build.sh (clang), never by CI.
option(ZV_CORE_EVENTS_FUZZ "Build the console-event libFuzzer target (clang only)" OFF)
if(ZV_CORE_EVENTS_FUZZ)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/fuzz_events ${CMAKE_CURRENT_BINARY_DIR}/fuzz_events)
endif()
