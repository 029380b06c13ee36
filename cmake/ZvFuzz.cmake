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
# With ZV_BUILD_TESTS and clang, besides: the program <name>_libfuzzer,
# linked as the libFuzzer build links <name> (the same sources and LIBS,
# -fsanitize=fuzzer, libFuzzer's main) from objects the test build compiles
# anyway (zv_fuzz_link_library_sources), so that a target whose own list of
# sources no longer links fails the build. It is built, never run (its code
# carries no coverage instrumentation); the target zv_fuzz_links builds them
# all. A source of a fuzz folder that defines the fuzzer's entry point and
# belongs to no declared target stops the configuration (test build).

if(ZV_BUILD_TESTS)
  add_library(zv_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/testsupport/fuzz_replay_main.cpp
                                    ${PROJECT_SOURCE_DIR}/testsupport/fuzz_leak_suppressions.cpp)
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
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/testsupport/fuzz_leak_suppressions.cpp)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(compiled ${name})
  elseif(ZV_BUILD_TESTS)
    # The target's sources compile once, for the replay program and for its
    # libFuzzer link.
    set(compiled ${name}_objects)
    add_library(${compiled} OBJECT ${ARG_SOURCES})
    add_executable(${name} $<TARGET_OBJECTS:${compiled}> $<TARGET_OBJECTS:zv_fuzz_replay>)
    target_link_libraries(${name} PRIVATE zv_common ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX DISABLE_PRECOMPILE_HEADERS ON ZV_FUZZ_OBJECTS ${compiled}
      ZV_FUZZ_LIBS "${ARG_LIBS}" ZV_FUZZ_INCLUDES "${ARG_INCLUDES}" ZV_FUZZ_DEFINES "${ARG_DEFINES}"
      ZV_FUZZ_AUTOMOC "${ARG_AUTOMOC}")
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
    foreach(src IN LISTS ARG_SOURCES)
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      set_property(GLOBAL APPEND PROPERTY ZV_FUZZ_DECLARED_SOURCES ${abs})
    endforeach()
  else()
    return()
  endif()
  target_link_libraries(${compiled} PRIVATE zv_common ${ARG_LIBS})
  if(ARG_INCLUDES)
    target_include_directories(${compiled} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_DEFINES)
    target_compile_definitions(${compiled} PRIVATE ${ARG_DEFINES})
  endif()
  if(ARG_AUTOMOC)
    set_target_properties(${compiled} PROPERTIES AUTOMOC ON)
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
#
# The libFuzzer link of each target (<name>_libfuzzer, clang only): the
# objects of the target's own sources, the object of each listed library
# source alone (the library compiles it outside its unity batches, so that
# its object holds that source and no other), the target's LIBS and the
# fuzzer's main: what the libFuzzer build links, compiled without the
# fuzzer's instrumentation. A listed source that calls a function of a
# source the target does not list leaves an undefined symbol here as it
# does there. The headers of listed library sources are moc'ed for it
# again (the library's moc output holds every class of the library).
option(ZV_FUZZ_LINKS "Link every fuzz target as its libFuzzer build does (clang test build)" ON)
function(zv_fuzz_link_library_sources)
  get_property(fuzzers GLOBAL PROPERTY ZV_FUZZ_REPLAY_TARGETS)
  if(NOT fuzzers)
    return()
  endif()
  _zv_fuzz_check_declared()
  set(links OFF)
  if(ZV_FUZZ_LINKS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT ZV_TSAN)
    set(links ON)
    add_custom_target(zv_fuzz_links)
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
      get_filename_component(file ${abs} NAME)
      list(APPEND _zv_names_${t} ${file})
    endforeach()
  endforeach()
  foreach(fuzzer IN LISTS fuzzers)
    get_target_property(borrowed ${fuzzer} ZV_FUZZ_LIBRARY_SOURCES)
    if(NOT borrowed)
      set(borrowed)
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
    # A header beside a linked source is moc'ed by its library.
    set(skipped ${linked})
    set(headers)
    foreach(abs IN LISTS borrowed)
      string(REGEX REPLACE "\\.(h|hpp)$" ".cpp" beside ${abs})
      if(NOT beside STREQUAL abs AND beside IN_LIST linked)
        list(APPEND skipped ${abs})
        list(APPEND headers ${abs})
      endif()
    endforeach()
    if(linked)
      set_source_files_properties(${skipped} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON SKIP_AUTOMOC ON)
      set(libraries ${owners})
      list(REMOVE_DUPLICATES libraries)
      target_link_libraries(${fuzzer} PRIVATE ${libraries})
    endif()
    if(links)
      _zv_fuzz_link(${fuzzer} "${linked}" "${owners}" "${headers}")
    endif()
  endforeach()
endfunction()

# _zv_fuzz_check_declared(): every source of lib/, app/, bench/ and
# testsupport/ that defines the fuzzer's entry point, whatever its folder and
# its C or C++ suffix, belongs to a target declared with zv_add_fuzz_target,
# so that none is left out of the test build (its replay, its libFuzzer link)
# unseen.
function(_zv_fuzz_check_declared)
  get_property(declared GLOBAL PROPERTY ZV_FUZZ_DECLARED_SOURCES)
  set(patterns)
  foreach(folder lib app bench testsupport)
    foreach(suffix c cc cp cpp cxx c++ C CPP)
      list(APPEND patterns ${PROJECT_SOURCE_DIR}/${folder}/*.${suffix})
    endforeach()
  endforeach()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false ${patterns})
  set(missing)
  foreach(src IN LISTS sources)
    if(NOT src IN_LIST declared)
      # A definition: the entry point with its return type, then no ";" but
      # in its body (the replay main's declaration and its call are none).
      file(STRINGS ${src} entry REGEX "int[ \t]+LLVMFuzzerTestOneInput[ \t]*\\([^;]*(\\{.*)?$" LIMIT_COUNT 1)
      if(entry)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        list(APPEND missing ${rel})
      endif()
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "fuzz targets not declared with zv_add_fuzz_target (or their folder not added when "
                        "ZV_BUILD_TESTS is on):\n  ${missing}")
  endif()
endfunction()

# _zv_fuzz_link(<fuzz target> <linked sources> <their libraries> <headers to moc>)
function(_zv_fuzz_link fuzzer linked owners headers)
  get_target_property(dir ${fuzzer} SOURCE_DIR)
  get_target_property(compiled ${fuzzer} ZV_FUZZ_OBJECTS)
  get_target_property(libs ${fuzzer} ZV_FUZZ_LIBS)
  set(objects $<TARGET_OBJECTS:${compiled}>)
  _zv_link_closure(closure ${compiled})
  foreach(abs owner IN ZIP_LISTS linked owners)
    # The library's object of that source: named after the source's path
    # below the library's folder (<library>.dir/[./]<path>.o; after its
    # name alone when it lies elsewhere), which no other source of the
    # library shares.
    get_target_property(owner_dir ${owner} SOURCE_DIR)
    file(RELATIVE_PATH rel ${owner_dir} ${abs})
    get_filename_component(file ${abs} NAME)
    set(below "\\.dir/(\\./)?")
    if(rel MATCHES "^\\.\\./")
      set(rel ${file})
      set(below "/")
    endif()
    if(rel MATCHES "[,;>$]")
      message(FATAL_ERROR "${fuzzer}: ${abs}: a source name the link's object filter cannot hold")
    endif()
    string(REGEX REPLACE "([][+.*?()^|\\\\])" "\\\\\\1" pattern "${rel}")
    if(below STREQUAL "/")
      set(same ${_zv_names_${owner}})
      list(FILTER same INCLUDE REGEX "^${pattern}$")
      list(LENGTH same count)
      if(count GREATER 1)
        message(FATAL_ERROR "${fuzzer}: ${owner} compiles several sources named ${file}")
      endif()
    endif()
    list(APPEND objects "$<FILTER:$<TARGET_OBJECTS:${owner}>,INCLUDE,${below}${pattern}\\.o$>")
    set_source_files_properties(${abs} TARGET_DIRECTORY ${owner} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # A library that links Qt precompiles Qt's headers for its sources
    # (zv_precompile_headers), and every source that includes them needs Qt
    # Core (its version tag): for a target without Qt the source compiles
    # from its own includes, as it does in the libFuzzer build.
    _zv_link_closure(owner_closure ${owner})
    if("Qt5::Core" IN_LIST owner_closure AND NOT "Qt5::Core" IN_LIST closure)
      set_source_files_properties(${abs} TARGET_DIRECTORY ${owner} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  set(link ${fuzzer}_libfuzzer)
  add_executable(${link} ${objects})
  if(libs)
    target_link_libraries(${link} PRIVATE zv_common ${libs})
  else()
    target_link_libraries(${link} PRIVATE zv_common)
  endif()
  target_link_options(${link} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${link} PROPERTIES LINKER_LANGUAGE CXX RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-links
                                           DISABLE_PRECOMPILE_HEADERS ON)
  get_target_property(automoc ${fuzzer} ZV_FUZZ_AUTOMOC)
  if(automoc AND headers)
    target_sources(${link} PRIVATE ${headers})
    set_target_properties(${link} PROPERTIES AUTOMOC ON)
    get_target_property(includes ${fuzzer} ZV_FUZZ_INCLUDES)
    get_target_property(defines ${fuzzer} ZV_FUZZ_DEFINES)
    if(includes)
      set(absolute)
      foreach(include IN LISTS includes)
        get_filename_component(include ${include} ABSOLUTE BASE_DIR ${dir})
        list(APPEND absolute ${include})
      endforeach()
      target_include_directories(${link} PRIVATE ${absolute})
    endif()
    if(defines)
      target_compile_definitions(${link} PRIVATE ${defines})
    endif()
  endif()
  add_dependencies(zv_fuzz_links ${link})
endfunction()
