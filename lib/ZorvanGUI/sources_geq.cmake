# The graphic EQ panel, its overview graph and the EQ response calculators.
list(APPEND ZORVANGUI_SOURCES
  GEQ/ZorvanEQCurve.h
  GEQ/ZorvanEQCurve.cpp
  GEQ/ZorvanGEQCurveData.h
  GEQ/ZorvanGEQCurveData.cpp
)
list(APPEND ZORVANGUI_TESTS
  GEQ/tests/geq_curve_test.cpp
)
