# Common compile settings of every target of the project, linked PRIVATE.
add_library(zv_common INTERFACE)
target_compile_features(zv_common INTERFACE cxx_std_17)
target_compile_options(zv_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wformat=2 -Wimplicit-fallthrough
  $<$<BOOL:${ZV_WERROR}>:-Werror>)
target_compile_definitions(zv_common INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER QT_DEPRECATED_WARNINGS)

# The sanitizers go to the project's own targets only (everything that links
# zv_common); host tools run during the build (resources/zv_picgen) stay
# plain.
option(ZV_TSAN "Build with ThreadSanitizer (scripts/tsan.sh)" OFF)
if(ZV_SANITIZE AND ZV_TSAN)
  message(FATAL_ERROR "ZV_SANITIZE and ZV_TSAN exclude each other")
endif()
if(ZV_SANITIZE)
  set(_zv_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(zv_common INTERFACE ${_zv_san})
  target_link_options(zv_common INTERFACE ${_zv_san})
endif()
if(ZV_TSAN)
  # -O1 keeps the instrumented threads fast enough for the longer suites.
  target_compile_options(zv_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer -O1)
  target_link_options(zv_common INTERFACE -fsanitize=thread)
endif()

# Support for tests and benchmarks: testsupport/zv_source_dir.h finds the
# repository's files (ZV_SOURCE_DIR under CTest, else this source tree, so a
# test binary also runs by hand from its build folder).
add_library(zv_testsupport INTERFACE)
target_include_directories(zv_testsupport INTERFACE ${PROJECT_SOURCE_DIR}/testsupport)
target_compile_definitions(zv_testsupport INTERFACE ZV_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")

# zv_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per lib/<Library>/ folder; its headers are public.
function(zv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "${name}: no sources given")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE zv_common ${ARG_PRIVATE_LIBS})
endfunction()

# zv_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per library; every test runs under CTest.
function(zv_add_test name)
  if(NOT ZV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "RUN_SERIAL" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "${name}: no sources given")
  endif()
  set(_zv_serial FALSE)
  if(ARG_RUN_SERIAL)
    set(_zv_serial TRUE)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zv_common zv_testsupport ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # Test sources compile in small unity batches: most of their time goes to
  # the GoogleTest and Qt headers, which a batch parses once. Fixtures live in
  # anonymous namespaces, which a batch sees as included code.
  if(ZV_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
               ENVIRONMENT_MODIFICATION ZV_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}
               TIMEOUT 120
               RUN_SERIAL ${_zv_serial})
endfunction()
