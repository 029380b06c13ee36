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
