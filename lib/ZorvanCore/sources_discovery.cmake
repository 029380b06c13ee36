# The discovery adapters: appended to the ZorvanCore sources and tests.
list(APPEND ZORVANCORE_SOURCES
  ZorvanHSDPAbstract.h
  ZorvanHSDPAbstract.cpp
  ZorvanHSDPListener.h
  ZorvanHSDPListener.cpp
)
list(APPEND ZORVANCORE_TESTS
  tests/ZorvanHSDP_test.cpp
)
list(APPEND ZORVANCORE_EXTRA_LIBS HSDP)
list(APPEND ZORVANCORE_EXTRA_TEST_LIBS HSDP_testsupport)
