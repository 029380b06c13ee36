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
if(ZV_BUILD_TESTS)
  add_executable(zorvan_geq_scene ${CMAKE_CURRENT_SOURCE_DIR}/GEQ/tests/zorvan_geq_scene.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/tests/zorvangui_lsan.cpp)
  target_link_libraries(zorvan_geq_scene PRIVATE zv_common zv_testsupport ZorvanGUI Qt5::Test GTest::gtest)
  target_include_directories(zorvan_geq_scene PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/lib/UI/GUISystem/tests
    ${PROJECT_SOURCE_DIR}/lib/ZorvanCore/tests)
  target_compile_definitions(zorvan_geq_scene PRIVATE ZV_SYSTEM_DATA_DIR="${ZV_SYSTEM_DATA_DIR}")
  add_dependencies(zorvan_geq_scene ZvFonts)
endif()
