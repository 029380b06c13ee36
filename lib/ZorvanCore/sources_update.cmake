# The update accessor: appended to the ZorvanCore sources and tests.
list(APPEND ZORVANCORE_SOURCES
  ZorvanUpdateAccessor.h
  ZorvanUpdateAccessor.cpp
)
list(APPEND ZORVANCORE_TESTS
  tests/ZorvanUpdateAccessor_test.cpp
)
