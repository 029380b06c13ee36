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
list(APPEND ZORVANGUI_SOURCES
  GEQ/Widget_GEQ.h
  GEQ/Widget_GEQ.cpp
  GEQ/Widget_GEQ_Layout.cpp
)
list(APPEND ZORVANGUI_TESTS
  GEQ/tests/geq_panel_test.cpp
)

# The screenshot scene "zorvan-geq" (scripts/scenes/zorvan-geq.sh).
zorvan_gui_scene(zorvan_geq_scene ${CMAKE_CURRENT_SOURCE_DIR}/GEQ/tests/zorvan_geq_scene.cpp)
