# Build helpers shared by every binary of the console.

set(DK_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/identity.cpp.in)
set(DK_C_INTERFACE_MAP ${CMAKE_CURRENT_LIST_DIR}/c_interface.map)

# Gives a binary its identity (version data, module anchor), its pictures and its place
# in the run tree.
#   dk_binary(target MODULE name [VERSION a.b.c.d] [TEXT "file version"] [DIST folder] [NAME file]
#             [PICTURES module])
# DIST is the run-tree folder (DESKORA, kavi, plugs, lib, ...); without it the binary stays
# in the build tree (tests, benchmarks, simulators). PICTURES: the binary shows another
# module's pictures (a test program those of the program it tests), not pictures of its own.
function(dk_binary target)
  cmake_parse_arguments(A "" "MODULE;VERSION;TEXT;DIST;NAME;PICTURES" "" ${ARGN})
  if(NOT A_MODULE)
    set(A_MODULE ${target})
  endif()
  if(NOT A_VERSION)
    set(A_VERSION "12.0.0.0")
  endif()
  if(NOT A_TEXT)
    set(A_TEXT "${A_VERSION}")
  endif()
  string(REPLACE "." ";" parts "${A_VERSION}")
  list(GET parts 0 DK_V0)
  list(GET parts 1 DK_V1)
  list(GET parts 2 DK_V2)
  list(GET parts 3 DK_V3)
  set(DK_MODULE ${A_MODULE})
  set(DK_VERSION_TEXT "${A_TEXT}")
  set(identity ${CMAKE_CURRENT_BINARY_DIR}/${target}_identity.cpp)
  configure_file(${DK_VERSION_TEMPLATE} ${identity} @ONLY)
  target_sources(${target} PRIVATE ${identity})
  if(A_PICTURES)
    dk_shared_art(${target} ${A_PICTURES})
  else()
    dk_art(${target} ${A_MODULE})
  endif()

  get_target_property(type ${target} TYPE)
  if(NOT target STREQUAL "platform")
    target_link_libraries(${target} PRIVATE platform)
    # Clang's sanitizer runtime is linked into the programs only: a library leaves its calls
    # for the program that loads it.
    if(NOT (DK_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
  if(A_DIST)
    add_dependencies(dist ${target})
    set_target_properties(${target} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${DK_DIST}/${A_DIST}
      LIBRARY_OUTPUT_DIRECTORY ${DK_DIST}/${A_DIST}
      BUILD_RPATH "\$ORIGIN/../lib")
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      if(NOT A_DIST STREQUAL "lib")
        set_target_properties(${target} PROPERTIES PREFIX "")
      endif()
    endif()
  endif()
  if(A_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_NAME})
  endif()
endfunction()

# The pictures are the same in every build of the tree: a build may run the generator of
# another (the test command's sanitizer build runs the optimised build's, far quicker than
# its own, and builds none).
set(DK_ARTGEN "" CACHE FILEPATH "artgen of another build of this tree; empty: built here")
if(DK_ARTGEN)
  set(DK_ARTGEN_COMMAND ${DK_ARTGEN})
else()
  set(DK_ARTGEN_COMMAND artgen)
endif()

# Generates the source of a module's pictures; a module without pictures gets an empty one.
# artgen leaves an unchanged output alone, so only modules whose pictures changed are rebuilt.
function(dk_art_source out module)
  add_custom_command(OUTPUT ${out}
    COMMAND ${DK_ARTGEN_COMMAND} ${module} ${out}
    DEPENDS ${DK_ARTGEN_COMMAND}
    COMMENT "Pictures of ${module}"
    VERBATIM)
endfunction()

# Embeds the pictures that art/ generates for a module.
function(dk_art target module)
  set(out ${CMAKE_BINARY_DIR}/art/${module}_art.cpp)
  dk_art_source(${out} ${module})
  target_sources(${target} PRIVATE ${out})
endfunction()

# Embeds another module's pictures, compiled once for all the binaries that show them (about
# thirty test programs show the console's): each binary resolves the pictures' reference to
# its module anchor to its own.
function(dk_shared_art target module)
  set(objects dk_pictures_${module})
  if(NOT TARGET ${objects})
    set(out ${CMAKE_BINARY_DIR}/art/shared/${module}_art.cpp)
    dk_art_source(${out} ${module})
    add_library(${objects} OBJECT ${out})
    target_include_directories(${objects} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
  target_link_libraries(${target} PRIVATE ${objects})
endfunction()

# The product's larger libraries parse the standard headers their sources use most once per
# library instead of once per source: most of a source's compile time is spent there.
set(DK_STD_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <map> <memory> <mutex> <optional> <string> <string_view> <utility> <vector>)
function(dk_std_pch target)
  target_precompile_headers(${target} PRIVATE ${DK_STD_PCH_HEADERS})
endfunction()

# Test programs are the test command's largest share of compile time: their own sources are
# compiled without optimisation (-O0: about a fifth quicker to compile than -Og, and half
# the time of -O2) while the product they test keeps its own, -O2 in the optimised build and
# -O1 in the sanitizer build. There the tests' own code is not checked for null or misaligned
# pointers, which took about a third of its compile time: a null pointer still ends the test
# under AddressSanitizer, and the product's sources keep every check.
set(DK_TEST_COMPILE_OPTIONS $<$<CONFIG:Release>:-O0>)
if(DK_SANITIZE)
  set(DK_TEST_COMPILE_OPTIONS -O0 -fno-sanitize=null,alignment)
endif()

# Test programs share one precompiled header: GoogleTest, gmock and the standard headers
# they use most are parsed once per build instead of once per test source. It is built by
# a test-like program of its own, so that its flags are those of every test program.
set(DK_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <limits> <map> <memory> <random> <set> <sstream>
  <string> <thread> <vector>)
function(dk_test_pch)
  if(TARGET dk_test_pch)
    return()
  endif()
  set(main ${CMAKE_BINARY_DIR}/dk_test_pch.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "")
  add_executable(dk_test_pch ${main})
  target_link_libraries(dk_test_pch PRIVATE GTest::gtest_main GTest::gmock)
  target_compile_options(dk_test_pch PRIVATE ${DK_TEST_COMPILE_OPTIONS})
  target_compile_definitions(dk_test_pch PRIVATE DK_DIST="${DK_DIST}" DK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_precompile_headers(dk_test_pch PRIVATE ${DK_TEST_PCH_HEADERS})
endfunction()

# The sources of a test program are compiled up to eight in one unit, so that they share
# the work on their common headers. Programs whose sources give their own helpers the same
# names are compiled source by source: they are listed here.
option(DK_UNITY_TESTS "Compile test sources in batches" ON)
set(DK_SEPARATE_TEST_PROGRAMS engine_desk_tests platform_gfx_tests platform_ui_tests
  plugins_ctldemo_tests plugins_framework_tests rivulet_tests)

# The programs that take longest when run whole (the sanitizer build's run, about a minute
# each): started first, so that the run does not end on one of them alone.
set(DK_LONG_TEST_PROGRAMS model_power_cut_tests windows_tests tools_firmware_tests faders_tests
  app_main_window_tests locator_tests)

# A GoogleTest program, labelled by area.
#   dk_add_tests(name LABEL area... SOURCES ... [LIBS ...] [PICTURES module])
function(dk_add_tests name)
  cmake_parse_arguments(A "" "PICTURES" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  dk_binary(${name} MODULE ${name} PICTURES ${A_PICTURES})
  dk_test_pch()
  target_compile_options(${name} PRIVATE ${DK_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM dk_test_pch)
  # The generated identity and pictures need none of it.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_identity.cpp
    ${CMAKE_BINARY_DIR}/art/${name}_art.cpp
    TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  if(DK_UNITY_TESTS AND NOT name IN_LIST DK_SEPARATE_TEST_PROGRAMS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  # Tests of the console program share their support code (tests/support).
  if("deskora_core" IN_LIST A_LIBS)
    target_link_libraries(${name} PRIVATE dk_test_support)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE DK_DIST="${DK_DIST}" DK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Tests never open a window, whatever display the machine has. Each test runs in its own
  # process (label each), and the whole program once more in one process (label whole),
  # which catches state that one test leaves to the next.
  gtest_discover_tests(${name} PROPERTIES ENVIRONMENT DESKORA_PRESENTER=headless DISCOVERY_TIMEOUT 60)
  # Discovery loses a list of labels: they are set on the listed tests after it.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  # A file step outside a declared operation ends the test (a list too, so set here).
  file(WRITE ${labels} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${A_LABEL};each\" ENVIRONMENT \"DESKORA_PRESENTER=headless;DESKORA_STRICT_FILE_OPS=1\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL};whole" ENVIRONMENT "DESKORA_PRESENTER=headless;DESKORA_STRICT_FILE_OPS=1")
  if(name IN_LIST DK_LONG_TEST_PROGRAMS)
    set_tests_properties(${name} PROPERTIES COST 100)
  endif()
endfunction()

# A Google Benchmark program. Without DK_BENCHMARKS it is built only on request (the
# sanitizer build of the test command runs no benchmark).
#   dk_add_bench(name SOURCES ... [LIBS ...] [PICTURES module])
option(DK_BENCHMARKS "Build the benchmark programs with everything else" ON)
function(dk_add_bench name)
  cmake_parse_arguments(A "" "PICTURES" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(NOT DK_BENCHMARKS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  dk_binary(${name} MODULE ${name} PICTURES ${A_PICTURES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# The product's sources compile a unity unit at a time where they can share one: most of a
# source's compile time is spent on the headers it shares with its neighbours.
#   dk_unity_group(target group source...) with sources relative to the top folder.
option(DK_UNITY "Compile the product's sources in the units of cmake/unity_groups.cmake" ON)
function(dk_unity_group target group)
  if(NOT DK_UNITY OR NOT TARGET ${target})
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(dk_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A library whose interface is C: it exports its C entry points only, and its own calls
# stay inside it even when the host exports the same names.
#   dk_c_interface(target [MAP version-script])
function(dk_c_interface target)
  cmake_parse_arguments(A "" "MAP" "" ${ARGN})
  if(NOT A_MAP)
    set(A_MAP ${DK_C_INTERFACE_MAP})
  endif()
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--version-script=${A_MAP})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${A_MAP})
endfunction()

# The sanitizer build is compiled at -O1; the scenarios run the real program there, and most
# of its time goes to a few sources (pictures, canvas, page records, the simulated board's
# port path). Those are optimised further in that build, still instrumented: the checks stay,
# the run takes less CPU. Their compile takes longer and skips the precompiled header, which
# is built at the build's own level.
#   dk_sanitizer_optimised(source...) in the folder whose target holds the sources.
function(dk_sanitizer_optimised)
  if(DK_SANITIZE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
