# The device-control thread with its lists, commands and the services around
# it: appended to the ZorvanCore sources and tests.
list(APPEND ZORVANCORE_SOURCES
  ZorvanTimeZone.h
  ZorvanTimeZone.cpp
  ZorvanSceneFade.h
  ZorvanSceneFade.cpp
  ZorvanDirSyncStrategy.h
  ZorvanDirSyncStrategy.cpp
  ZorvanDeviceControlSenders.h
  ZorvanDeviceControlSenders.cpp
  ZorvanNetworkSettings.h
  ZorvanNetworkSettings.cpp
  ZorvanStorageOperator.h
  ZorvanStorageOperator.cpp
  ZorvanSceneListFacade.h
  ZorvanSceneListFacade.cpp
  ZorvanLibraryListFacade.h
  ZorvanLibraryListFacade.cpp
  ZorvanFileListFacade.h
  ZorvanFileListFacade.cpp
  ZorvanDeviceControlKeyAdapters.h
  ZorvanDeviceControlKeyAdapters.cpp
  ZorvanDeviceControlThread.h
  ZorvanDeviceControlThread.cpp
  ZorvanDeviceControlEvents.cpp
  ZorvanDeviceControlCommands.cpp
  ZorvanDeviceControlDiag.cpp
)
# The storage operator is a QObject: its meta-object code is generated here,
# without turning automoc on for the whole library.
qt5_wrap_cpp(ZORVANCORE_DEVCTRL_MOC ${CMAKE_CURRENT_SOURCE_DIR}/ZorvanStorageOperator.h)
list(APPEND ZORVANCORE_SOURCES ${ZORVANCORE_DEVCTRL_MOC})
list(APPEND ZORVANCORE_EXTRA_LIBS ComCore sockets ZorvanMMS)
list(APPEND ZORVANCORE_TESTS
  tests/ZorvanDevCtrlServices_test.cpp
  tests/ZorvanDeviceControl_test.cpp
  tests/ZorvanDeviceControlCrash_test.cpp
  tests/ZorvanDeviceControlStartUp_test.cpp
)
# The crash driver's child (scripts/fault/crash-driver.sh): the editor's core
# with its real start-up in a folder; built with the tests, run by hand.
if(ZV_BUILD_TESTS)
  add_executable(devctrl_crash_child tests/devctrl_crash_child.cpp)
  target_link_libraries(devctrl_crash_child PRIVATE zv_common zv_testsupport ZorvanCore ZorvanMMS MMSFuncConfig GTest::gtest)
endif()
