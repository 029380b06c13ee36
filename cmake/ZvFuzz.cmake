# Fuzz targets. Each fuzz folder's CMakeLists.txt declares its targets with
# zv_add_fuzz_target; the folder's parent adds the folder when the target's
# option is set (a libFuzzer build, made by the folder's build.sh through
# scripts/fuzz-target.sh with clang) or when the tests are built.
#
# zv_add_fuzz_target(<name> OPTION <option> SOURCES <file>... CORPUS <folder>...
#                    [LIBS <target>...] [INCLUDES <folder>...] [DEFINES <definition>...]
#                    [AUTOMOC] [ENVIRONMENT <VAR=value>...])
#
# With <option> ON: the libFuzzer program <name> (every object of that build
# already carries -fsanitize=fuzzer-no-link; the program adds the fuzzer's
# main).
# Else, with ZV_BUILD_TESTS: the same sources linked with the replay main
# (testsupport/fuzz_replay_main.cpp) and the CTest test <name>, which hands
# every committed seed of the CORPUS folders to the target once. The test
# fails when the target does not link, when a seed fails, when a corpus
# folder is empty, or when the target writes into its home folder. It runs
# with HOME and TMPDIR in a folder of the build (the program makes a fresh
# folder below that for each run), ZV_SOURCE_DIR at the source tree and
# Qt's offscreen platform; ENVIRONMENT adds variables.
# Relative CORPUS folders are below the calling folder; each must exist and
# hold at least one file.

if(ZV_BUILD_TESTS)
  add_library(zv_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/testsupport/fuzz_replay_main.cpp)
  target_link_libraries(zv_fuzz_replay PRIVATE zv_common)
endif()

function(zv_add_fuzz_target name)
  cmake_parse_arguments(ARG "AUTOMOC" "OPTION" "SOURCES;CORPUS;LIBS;INCLUDES;DEFINES;ENVIRONMENT" ${ARGN})
  if(NOT ARG_OPTION OR NOT ARG_SOURCES OR NOT ARG_CORPUS)
    message(FATAL_ERROR "${name}: OPTION, SOURCES and CORPUS are needed")
  endif()
  set(corpus)
  foreach(folder IN LISTS ARG_CORPUS)
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB seeds LIST_DIRECTORIES false ${folder}/*)
    if(NOT seeds)
      message(FATAL_ERROR "${name}: the seed corpus ${folder} is missing or empty")
    endif()
    list(APPEND corpus ${folder})
  endforeach()

  if(${ARG_OPTION})
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(ZV_BUILD_TESTS)
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:zv_fuzz_replay>)
    # Sources from outside the fuzz folder are a library's own: the replay
    # program links that library's objects instead of compiling them again
    # (zv_fuzz_link_library_sources, once every target exists).
    foreach(src IN LISTS ARG_SOURCES)
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${abs})
      if(rel MATCHES "^\\.\\./")
        set_property(TARGET ${name} APPEND PROPERTY ZV_FUZZ_LIBRARY_SOURCES ${abs})
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY ZV_FUZZ_REPLAY_TARGETS ${name})
  else()
    return()
  endif()
  target_link_libraries(${name} PRIVATE zv_common ${ARG_LIBS})
  if(ARG_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_DEFINES)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  endif()
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  if(${ARG_OPTION})
    return()
  endif()

  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}-scratch)
  add_test(NAME ${name} COMMAND ${name} ${corpus})
  set(environment HOME=${scratch} TMPDIR=${scratch} QT_QPA_PLATFORM=offscreen ZV_SOURCE_DIR=${PROJECT_SOURCE_DIR}
                  ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600 ENVIRONMENT "${environment}")
endfunction()

# zv_fuzz_link_library_sources(): called once at the end of the top
# CMakeLists, when every target exists. A replay program's sources from
# outside its fuzz folder that a static library of the project compiles are
# taken from that library (linked) instead of being compiled and moc'ed a
# second time; with the sanitizers and warnings of the test build, the
# library's objects are the same code. A libFuzzer build (the target's
# option) keeps compiling them in, with the fuzzer's instrumentation.
function(zv_fuzz_link_library_sources)
  get_property(fuzzers GLOBAL PROPERTY ZV_FUZZ_REPLAY_TARGETS)
  if(NOT fuzzers)
    return()
  endif()
  _zv_targets_below(targets ${PROJECT_SOURCE_DIR})
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    foreach(src IN LISTS sources)
      if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
      set(_zv_owner_${abs} ${t})
    endforeach()
  endforeach()
  foreach(fuzzer IN LISTS fuzzers)
    get_target_property(borrowed ${fuzzer} ZV_FUZZ_LIBRARY_SOURCES)
    if(NOT borrowed)
      continue()
    endif()
    get_target_property(dir ${fuzzer} SOURCE_DIR)
    set(owners)
    set(linked)
    foreach(abs IN LISTS borrowed)
      if(abs MATCHES "\\.cpp$" AND DEFINED _zv_owner_${abs})
        list(APPEND owners ${_zv_owner_${abs}})
        list(APPEND linked ${abs})
      endif()
    endforeach()
    if(NOT linked)
      continue()
    endif()
    # A header beside a linked source is moc'ed by its library.
    set(skipped ${linked})
    foreach(abs IN LISTS borrowed)
      string(REGEX REPLACE "\\.(h|hpp)$" ".cpp" beside ${abs})
      if(NOT beside STREQUAL abs AND beside IN_LIST linked)
        list(APPEND skipped ${abs})
      endif()
    endforeach()
    set_source_files_properties(${skipped} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON SKIP_AUTOMOC ON)
    list(REMOVE_DUPLICATES owners)
    target_link_libraries(${fuzzer} PRIVATE ${owners})
  endforeach()
endfunction()
