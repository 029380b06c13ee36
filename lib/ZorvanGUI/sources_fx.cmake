# The effect editor page: the effect types and their layouts.
list(APPEND ZORVANGUI_SOURCES
  FX/ZorvanEffectType.h
  FX/ZorvanEffectType.cpp
  FX/ZorvanFxLayouts.h
  FX/ZorvanFxLayouts.cpp
  FX/Widget_Fx.h
  FX/Widget_Fx.cpp
)
list(APPEND ZORVANGUI_TESTS
  FX/tests/fx_test.cpp
)

# The screenshot scene "zorvan-fx" (scripts/scenes/zorvan-fx.sh).
if(ZV_BUILD_TESTS)
  add_executable(zorvan_fx_scene ${CMAKE_CURRENT_SOURCE_DIR}/FX/tests/zorvan_fx_scene.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/zorvangui_lsan.cpp)
  target_link_libraries(zorvan_fx_scene PRIVATE zv_common zv_testsupport ZorvanGUI Qt5::Test GTest::gtest)
  target_include_directories(zorvan_fx_scene PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/tests
    ${PROJECT_SOURCE_DIR}/lib/UI/GUISystem/tests
    ${PROJECT_SOURCE_DIR}/lib/ZorvanCore/tests)
  target_compile_definitions(zorvan_fx_scene PRIVATE ZV_SYSTEM_DATA_DIR="${ZV_SYSTEM_DATA_DIR}")
  add_dependencies(zorvan_fx_scene ZvFonts)
endif()
