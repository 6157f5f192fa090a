# Build helpers shared by every folder.

# lld links the large whole-archive programs several times faster than bfd.
# (Emscripten always links with its own wasm-ld.)
if(NOT EMSCRIPTEN)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" WF_HAVE_LLD)
endif()

# Files per unity translation unit: large enough that the headers are parsed a few times per
# folder, small enough that two cores still have work in parallel.
set(WF_UNITY_BATCH_SIZE 12 CACHE STRING "Source files per unity translation unit")

# Compile options every Wayfarer target gets.
function(wf_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    # GCC 12 reports false -Wrestrict, -Warray-bounds and -Wstringop-overflow positives inside <string> at -O2.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict> $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overflow>)
  if(WF_HAVE_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
  if(WF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WF_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  # Unity builds: every library and test program of every folder, new ones included, compiles
  # its sources in batches of WF_UNITY_BATCH_SIZE files. File-local names (anonymous namespaces,
  # statics) of one folder must therefore differ; see README "Build".
  if(WF_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${WF_UNITY_BATCH_SIZE}
                                               UNITY_BUILD_UNIQUE_ID WF_UNITY_ID)
  endif()
  if(WF_FUZZ)
    # Coverage for the fuzzer in every library; the fuzz programs add the fuzzer's main. No
    # UBSan here: clang 14 cannot emit it in coroutines ("Cannot represent a difference across
    # sections"); the GCC sanitizer build of the tests covers undefined behaviour.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address)
  endif()
  if(WF_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
      # Bullet is built without the type information the vptr check needs.
      -fno-sanitize=vptr)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A precompiled header records the absolute paths of the headers it was made from, and the
# compiler cache, which takes paths relative to the source folder, can hand one clone a header
# made in another: every file then sees the engine's classes twice. The targets that make one
# compile without the cache (the others keep it; they only read the header).
function(wf_no_compiler_cache target)
  set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
endfunction()

# Parsing the engine core's headers (JSON, GLM, the registry templates) is
# most of every file's compile time, so they are compiled once, with wf_core,
# and every other target reuses that. The compile flags match across targets.
function(wf_use_precompiled_core target)
  if(target STREQUAL "wf_core")
    target_precompile_headers(wf_core PRIVATE "${CMAKE_SOURCE_DIR}/engine/core/Core.h")
    wf_no_compiler_cache(wf_core)
  elseif(TARGET wf_core)
    target_precompile_headers(${target} REUSE_FROM wf_core)
  endif()
endfunction()

# wf_library(NAME SOURCES... DEPS...) — one static library per folder.
# Components register themselves from static initialisers, so every program
# links these libraries whole (see wf_link_game).
function(wf_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(STATUS "${name}: no sources yet, not built")
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  wf_target_defaults(${name})
  wf_use_precompiled_core(${name})
  set_property(GLOBAL APPEND PROPERTY WF_GAME_LIBRARIES ${name})
endfunction()

# Links every Wayfarer library whole into a program, so that no component's
# self-registration is dropped by the linker. The archives are passed whole
# first; the normal link after them brings their dependencies in order.
# Extra libraries to link whole come after the target. (One --whole-archive group only: CMake
# drops repeated link options.)
function(wf_link_game target)
  get_property(libs GLOBAL PROPERTY WF_GAME_LIBRARIES)
  list(APPEND libs ${ARGN})
  set(archives "")
  foreach(lib ${libs})
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# wf_test(NAME SOURCES...) — one GoogleTest program, registered with CTest.
function(wf_test name)
  if(NOT ARGN)
    message(STATUS "${name}: no test sources yet, not built")
    return()
  endif()
  add_executable(${name} ${ARGN})
  wf_target_defaults(${name})
  if(TARGET wf_testing)
    target_precompile_headers(${name} REUSE_FROM wf_testing)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(TARGET wf_testing)
    # Whole, like the game libraries, for the test components it registers.
    wf_link_game(${name} wf_testing)
  else()
    wf_link_game(${name})
  endif()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  # Each test is labelled with its program, so a run can pick programs (ctest -L).
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "WF_SOURCE_DIR=${CMAKE_SOURCE_DIR}" LABELS ${name})
endfunction()

# wf_bench(NAME SOURCES...) — one Google Benchmark program.
function(wf_bench name)
  add_executable(${name} ${ARGN})
  wf_target_defaults(${name})
  wf_use_precompiled_core(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  wf_link_game(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()

# wf_fuzz(NAME SOURCE) — one libFuzzer program over the whole game (built with WF_FUZZ only).
function(wf_fuzz name source)
  add_executable(${name} ${source})
  wf_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  wf_link_game(${name})
endfunction()
