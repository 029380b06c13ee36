# Common compile settings of every target of the project, linked PRIVATE.
add_library(zv_common INTERFACE)
target_compile_features(zv_common INTERFACE cxx_std_17)
# -Wshadow=local is GCC's own: clang's -Wshadow also flags every member and
# global that a local of the same name hides.
target_compile_options(zv_common INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor
  -Woverloaded-virtual -Wcast-align -Wformat=2 -Wimplicit-fallthrough
  $<$<BOOL:${ZV_WERROR}>:-Werror>)
# clang checks what GCC checks, and some things more: its checks that GCC has
# no counterpart of stay off, and so do two that it reads more widely than
# GCC (-Wformat-nonliteral also in functions that hand their va_list on,
# -Woverloaded-virtual also when a function that is not virtual hides a
# virtual one), so that a tree that GCC builds cleanly builds with clang too
# (scripts/test.sh builds with clang where it is installed).
target_compile_options(zv_common INTERFACE
  $<$<CXX_COMPILER_ID:Clang>:-Wno-unused-private-field -Wno-unused-lambda-capture
    -Wno-unused-const-variable -Wno-inconsistent-missing-override -Wno-mismatched-tags
    -Wno-self-assign-overloaded
    -Wno-tautological-undefined-compare -Wno-format-nonliteral -Wno-overloaded-virtual>)
target_compile_definitions(zv_common INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER QT_DEPRECATED_WARNINGS)
# Position-independent code everywhere: Qt's headers ask for it, and one
# setting for every target lets them all share the precompiled headers.
target_compile_options(zv_common INTERFACE -fPIC)

# The sanitizers go to the project's own targets only (everything that links
# zv_common); host tools run during the build (resources/zv_picgen) stay
# plain.
option(ZV_TSAN "Build with ThreadSanitizer (scripts/tsan.sh)" OFF)
if(ZV_SANITIZE AND ZV_TSAN)
  message(FATAL_ERROR "ZV_SANITIZE and ZV_TSAN exclude each other")
endif()
# A target with the property ZV_PLAIN_CODE (the benchmarks) compiles its own
# sources without the sanitizers, and links their run-time for the libraries
# it uses.
if(ZV_SANITIZE)
  set(_zv_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(zv_common INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZV_PLAIN_CODE>>>:${_zv_san}>)
  target_link_options(zv_common INTERFACE ${_zv_san})
endif()

# Debug information. The sanitized test build keeps the line tables only:
# a sanitizer's report still names every function, file and line, and the
# compiler and the linker write a fraction of the full information. Set
# ZV_FULL_DEBUG_INFO to step through the test build in a debugger. Targets
# with ZV_PLAIN_CODE (stripped when linked) are compiled without any.
option(ZV_FULL_DEBUG_INFO "Full debug information in the sanitized test build" OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_zv_lines_only -gline-tables-only)
else()
  set(_zv_lines_only -g1)
endif()
if(ZV_SANITIZE AND NOT ZV_FULL_DEBUG_INFO)
  target_compile_options(zv_common INTERFACE
    $<$<CONFIG:Debug>:$<IF:$<BOOL:$<TARGET_PROPERTY:ZV_PLAIN_CODE>>,-g0,${_zv_lines_only}>>)
else()
  target_compile_options(zv_common INTERFACE
    $<$<BOOL:$<TARGET_PROPERTY:ZV_PLAIN_CODE>>:-g0>)
endif()
if(ZV_TSAN)
  # -O1 keeps the instrumented threads fast enough for the longer suites.
  target_compile_options(zv_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer -O1)
  target_link_options(zv_common INTERFACE -fsanitize=thread)
endif()

# The libraries' own code in the sanitized Debug build with clang: -O1, as
# the sanitizers' documentation advises for code that runs long. The tests
# spend most of their time in the libraries (memory images, file
# containers, widgets), which then run faster under both sanitizers, whose
# checks all stay, at a small cost in compile time. The test sources
# themselves, the programs and the benchmarks' own code keep their level.
# A target with the property ZV_OPTIMIZED (set by zv_add_library) gets it.
# GCC keeps -O0: its optimiser adds flow warnings (fatal with ZV_WERROR)
# that the tree is not checked against. Leak suppressions name a function
# without its namespace: an inlined frame is reported by its bare name.
option(ZV_SANITIZED_LIBS_O1 "Compile the libraries of the sanitized Debug build with -O1 (clang)" ON)
if(ZV_SANITIZE AND ZV_SANITIZED_LIBS_O1 AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_zv_libs_o1 ON)
  target_compile_options(zv_common INTERFACE
    $<$<AND:$<CONFIG:Debug>,$<BOOL:$<TARGET_PROPERTY:ZV_OPTIMIZED>>>:-O1>)
endif()

# The linker: lld, where it is installed, links the large test programs in a
# third of GNU ld's time.
option(ZV_LLD "Link with lld when it is installed" ON)
if(ZV_LLD)
  find_program(ZV_LLD_PROGRAM ld.lld)
  if(ZV_LLD_PROGRAM)
    target_link_options(zv_common INTERFACE -fuse-ld=lld)
  endif()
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
  # Sources compile in unity batches: a batch parses the shared headers and
  # generates their inline code once. A class of a .cpp file whose members
  # use that file's anonymous namespace looks to GCC like one in a header
  # once the .cpp is included in a batch: -Wno-subobject-linkage.
  if(ZV_UNITY_LIBS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE zv_common ${ARG_PRIVATE_LIBS})
  if(_zv_libs_o1)
    set_target_properties(${name} PROPERTIES ZV_OPTIMIZED ON)
  endif()
endfunction()

# How CTest runs the tests: one process per test (each found by
# gtest_discover_tests), or one process per test program, or per shard of a
# program (GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX): the latter spares a
# process start, the static set-up and the test discovery for each of the
# nearly two thousand tests, but needs every program to pass in one process.
option(ZV_CTEST_PER_PROGRAM "CTest runs each test program (or each of its shards) as one process" OFF)

# zv_add_test(<name> [RUN_SERIAL] [SHARDS <k>] [COST <seconds>] SOURCES ... LIBS ...)
# One GoogleTest executable per library; every test runs under CTest, with
# QT_QPA_PLATFORM=offscreen and ZV_SOURCE_DIR set. RUN_SERIAL: its tests run
# while no other test runs. SHARDS: with ZV_CTEST_PER_PROGRAM, the program
# runs as <k> processes that split its tests between them (default: one per
# eight test sources, at most eight).
function(zv_add_test name)
  if(NOT ZV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "RUN_SERIAL" "SHARDS;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "${name}: no sources given")
  endif()
  set(_zv_serial FALSE)
  if(ARG_RUN_SERIAL)
    set(_zv_serial TRUE)
  endif()
  # The test programs' main (testsupport/zv_test_main.cpp): standard output
  # keeps to warnings, errors and GoogleTest's lines, unless a test chooses
  # otherwise for itself.
  if(NOT TARGET zv_test_main)
    add_library(zv_test_main OBJECT ${PROJECT_SOURCE_DIR}/testsupport/zv_test_main.cpp)
    target_link_libraries(zv_test_main PRIVATE zv_common dbgc GTest::gmock)
  endif()
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:zv_test_main>)
  target_link_libraries(${name} PRIVATE zv_common zv_testsupport ${ARG_LIBS} GTest::gmock GTest::gtest)
  # Test sources compile in small unity batches: a batch parses and
  # generates the GoogleTest, GoogleMock and Qt code they share once.
  # Fixtures live in anonymous namespaces, which a batch sees as included
  # code (-Wno-subobject-linkage).
  if(ZV_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    set_property(GLOBAL APPEND PROPERTY ZV_TEST_TARGETS ${name})
  endif()
  if(NOT ZV_CTEST_PER_PROGRAM)
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                 ENVIRONMENT_MODIFICATION ZV_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}
                 TIMEOUT 120
                 RUN_SERIAL ${_zv_serial})
    return()
  endif()
  set(cpp ${ARG_SOURCES})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  list(LENGTH cpp count)
  set(shards ${ARG_SHARDS})
  if(NOT shards)
    math(EXPR shards "(${count} + 7) / 8")
    if(shards GREATER 8)
      set(shards 8)
    endif()
  endif()
  if(NOT shards GREATER 0)
    message(FATAL_ERROR "${name}: SHARDS must be a positive number")
  endif()
  # CTest starts the tests of higher cost first, so that no long shard
  # starts last and runs on alone: the times of its last run
  # (Testing/Temporary/CTestCostData.txt, which scripts/test.sh seeds in a
  # new build folder), or COST (seconds of one shard), which takes
  # precedence over them.
  set(cost 0)
  if(ARG_COST)
    set(cost ${ARG_COST})
  endif()
  # A whole program or shard runs many tests: its time-out is that of ten.
  set(tests ${name})
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    set(tests)
    foreach(i RANGE ${last})
      list(APPEND tests ${name}/${i})
    endforeach()
  endif()
  set(i 0)
  foreach(test IN LISTS tests)
    add_test(NAME ${test} COMMAND ${name})
    set_tests_properties(${test} PROPERTIES TIMEOUT 1200 RUN_SERIAL ${_zv_serial} COST ${cost})
    set_property(TEST ${test} PROPERTY ENVIRONMENT_MODIFICATION
      QT_QPA_PLATFORM=set:offscreen ZV_SOURCE_DIR=set:${PROJECT_SOURCE_DIR})
    if(shards GREATER 1)
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
        GTEST_TOTAL_SHARDS=set:${shards} GTEST_SHARD_INDEX=set:${i})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# --- Test sources kept out of the unity batches -------------------------------
# A test source marked SKIP_UNITY_BUILD_INCLUSION (its names would clash with
# a batch's, or it keeps the other batches as they are) would be a
# translation unit of its own, which parses and generates the GoogleTest,
# GoogleMock and Qt code again. Such sources of one folder and one test
# program are compiled together instead, up to eight in a unit of their own
# (zv_unity/<program>/<program>_apart_<n>.cpp), which leaves the batches of
# the other sources as they are. A source whose names clash with another's
# kept-apart source of its folder is marked ZV_UNITY_ALONE and compiled on
# its own.

# zv_group_apart_test_sources(): called once at the end of the top
# CMakeLists, when every test source is listed.
function(zv_group_apart_test_sources)
  get_property(tests GLOBAL PROPERTY ZV_TEST_TARGETS)
  foreach(t IN LISTS tests)
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    set(folders)
    foreach(src IN LISTS sources)
      if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      # A relative path is the target's folder's.
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
      get_source_file_property(apart ${abs} TARGET_DIRECTORY ${t} SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(alone ${abs} TARGET_DIRECTORY ${t} ZV_UNITY_ALONE)
      get_source_file_property(header ${abs} TARGET_DIRECTORY ${t} HEADER_FILE_ONLY)
      if(NOT apart OR alone OR header)
        continue()
      endif()
      get_filename_component(folder ${abs} DIRECTORY)
      string(MAKE_C_IDENTIFIER "${folder}" key)
      if(NOT key IN_LIST folders)
        list(APPEND folders ${key})
        set(_zv_apart_${key})
      endif()
      list(APPEND _zv_apart_${key} ${abs})
    endforeach()
    set(n 0)
    foreach(key IN LISTS folders)
      set(members ${_zv_apart_${key}})
      while(members)
        list(LENGTH members count)
        if(count LESS 2)
          break()
        endif()
        set(unit)
        set(text "// Test sources of ${t} compiled together, outside its unity batches.\n")
        foreach(i RANGE 7)
          if(NOT members)
            break()
          endif()
          list(POP_FRONT members abs)
          string(APPEND text "#include \"${abs}\"\n")
          list(APPEND unit ${abs})
        endforeach()
        set(file ${PROJECT_BINARY_DIR}/zv_unity/${t}/${t}_apart_${n}.cpp)
        # Written only when it changes, so that a new configure does not
        # compile it again.
        set(old "")
        if(EXISTS ${file})
          file(READ ${file} old)
        endif()
        if(NOT old STREQUAL text)
          file(WRITE ${file} "${text}")
        endif()
        target_sources(${t} PRIVATE ${file})
        set_source_files_properties(${file} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        set_source_files_properties(${unit} TARGET_DIRECTORY ${t} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR n "${n} + 1")
      endwhile()
    endforeach()
  endforeach()
endfunction()

# --- Screenshot scene programs ----------------------------------------------
# The programs that draw the screenshot scenes (the targets named by
# scene_target= in scripts/scenes/*.sh) run under scripts/screenshots.sh
# only: no test runs them. The target zv_scene_programs builds them all. With
# ZV_BUILD_SCENES OFF (scripts/test.sh, which builds zv_scene_programs beside
# the tests so that a scene program cannot break unseen) they stay out of the
# default build; with it ON (the default: the release build of the
# screenshots, the developers' builds) they build with everything else.
option(ZV_BUILD_SCENES "Build the screenshot scene programs with the default build" ON)

# zv_scene_programs(): called once at the end of the top CMakeLists, when
# every target exists.
function(zv_scene_programs)
  file(GLOB scenes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/scenes/*.sh)
  set(programs)
  foreach(scene IN LISTS scenes)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scene})
    file(STRINGS ${scene} lines REGEX "^scene_target=")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^scene_target=[\"']?([A-Za-z0-9_.+-]+).*$" "\\1" program "${line}")
      list(APPEND programs ${program})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES programs)
  add_custom_target(zv_scene_programs)
  foreach(program IN LISTS programs)
    if(TARGET ${program})
      add_dependencies(zv_scene_programs ${program})
      # Like the tests, in unity batches.
      if(ZV_UNITY_TESTS)
        set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      endif()
      if(NOT ZV_BUILD_SCENES)
        set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
  endforeach()
endfunction()

# --- Precompiled headers -----------------------------------------------------
# The standard, Qt and GoogleTest headers that most sources include are
# compiled once per kind of target and reused by every target of that kind
# (PRECOMPILE_HEADERS_REUSE_FROM). GCC takes a precompiled header only when
# every macro it was built with is defined alike where it is used (and
# -fPIC matches): the hosts below carry zv_common's settings, Qt's include
# folders and macros except QT_*_LIB (which differ between the users, and
# which Qt's Core, Gui and Widgets headers never test), and the test hosts
# GoogleTest's GTEST_HAS_PTHREAD. QtTest is left out: its headers test
# QT_GUI_LIB and QT_WIDGETS_LIB. A target that uses a host's headers always
# links what that host stands for, so with a mismatch (a -Winvalid-pch
# warning, fatal with ZV_WERROR) it still compiles from the headers.
option(ZV_PCH "Share precompiled standard, Qt and GoogleTest headers between targets" ON)

set(ZV_PCH_STD
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint>
  <cstdio> <cstdlib> <cstring> <deque> <functional> <map> <memory> <mutex> <set>
  <string> <thread> <utility> <vector>)
set(ZV_PCH_QTCORE
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
  <QObject> <QPointer> <QString> <QStringList> <QTemporaryDir> <QTimer> <QVariant>
  <QVector>)
set(ZV_PCH_QTWIDGETS
  <QApplication> <QColor> <QFont> <QFontMetrics> <QImage> <QKeyEvent> <QLabel>
  <QLineEdit> <QMouseEvent> <QPaintEvent> <QPainter> <QPixmap> <QRect> <QWidget>)
set(ZV_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)

# _zv_pch_host(<name> <Qt modules: none|core|widgets> <with gtest: ON|OFF>)
function(_zv_pch_host name qt gtest)
  set(src ${PROJECT_BINARY_DIR}/zv_pch/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Host of the precompiled headers ${name}.\n")
  endif()
  add_library(${name} OBJECT ${src})
  target_link_libraries(${name} PRIVATE zv_common)
  set(headers ${ZV_PCH_STD})
  set(modules)
  if(qt STREQUAL "core")
    set(modules Core)
    list(APPEND headers ${ZV_PCH_QTCORE})
  elseif(qt STREQUAL "widgets")
    set(modules Core Gui Widgets)
    list(APPEND headers ${ZV_PCH_QTCORE} ${ZV_PCH_QTWIDGETS})
  endif()
  # The modules' include folders and their macros other than QT_*_LIB (a
  # build other than Debug adds QT_NO_DEBUG, which qglobal.h tests).
  foreach(m IN LISTS modules)
    target_include_directories(${name} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt5::${m},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE
      $<FILTER:$<TARGET_PROPERTY:Qt5::${m},INTERFACE_COMPILE_DEFINITIONS>,EXCLUDE,^QT_[A-Z]+_LIB$>)
  endforeach()
  if(gtest)
    list(APPEND headers ${ZV_PCH_GTEST})
    target_link_libraries(${name} PRIVATE GTest::gmock)
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# _zv_link_closure(<out> <target>): every target that <target> links and
# whose usage requirements reach its compile (LINK_ONLY entries do not).
function(_zv_link_closure out target)
  set(seen)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# _zv_targets_below(<out> <dir>): the build-system targets of <dir> and its
# sub-folders.
function(_zv_targets_below out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zv_targets_below(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# zv_precompile_headers(): called once at the end of the top CMakeLists,
# when every target exists. Each compiled target that links zv_common reuses
# the precompiled headers that match what it links: GoogleTest or not, and
# no Qt, Qt Core, or Qt Widgets (with Gui and Core).
function(zv_precompile_headers)
  if(NOT ZV_PCH)
    return()
  endif()
  set(hosts)
  _zv_targets_below(targets ${PROJECT_SOURCE_DIR})
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(direct ${t} LINK_LIBRARIES)
    if(NOT direct OR NOT "zv_common" IN_LIST direct)
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(off ${t} DISABLE_PRECOMPILE_HEADERS)
    if(own OR reuse OR off)
      continue()
    endif()
    _zv_link_closure(closure ${t})
    set(qt none)
    if("Qt5::Core" IN_LIST closure)
      set(qt core)
    endif()
    if("Qt5::Widgets" IN_LIST closure)
      set(qt widgets)
    endif()
    set(gtest OFF)
    set(kind lib)
    if("GTest::gtest" IN_LIST closure)
      set(gtest ON)
      set(kind test)
    endif()
    # Code compiled without the sanitizers, or at another optimisation
    # level, has hosts of its own.
    get_target_property(plain ${t} ZV_PLAIN_CODE)
    if(plain)
      set(kind ${kind}_plain)
    endif()
    get_target_property(optimized ${t} ZV_OPTIMIZED)
    if(optimized)
      set(kind ${kind}_opt)
    endif()
    set(host zv_pch_${kind}_${qt})
    if(NOT host IN_LIST hosts)
      _zv_pch_host(${host} ${qt} ${gtest})
      if(plain)
        set_target_properties(${host} PROPERTIES ZV_PLAIN_CODE ON)
      endif()
      if(optimized)
        set_target_properties(${host} PROPERTIES ZV_OPTIMIZED ON)
      endif()
      list(APPEND hosts ${host})
    endif()
    set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${host})
  endforeach()
endfunction()

# Fuzz targets and their replay under CTest (zv_add_fuzz_target).
include(ZvFuzz)
