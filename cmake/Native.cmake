# Native build (Linux g++): the core, the fakes and the unit tests over them.
if(NOT CALVERIN_TESTS)
  return()
endif()

# The benchmark's programs (preset bench): the dump generator and the
# verification's core on a file.
option(CALVERIN_BENCH "Build the benchmark's programs" OFF)
if(CALVERIN_BENCH)
  add_executable(GeneraRespaldo ${PROJECT_SOURCE_DIR}/bench/GeneraRespaldo.cpp)
  add_library(calverin_bench_fakes STATIC ${PROJECT_SOURCE_DIR}/tests/fakes/FakePaginaCodigos.cpp)
  target_include_directories(calverin_bench_fakes PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(calverin_bench_fakes PUBLIC calverin_platform)
  add_executable(NucleoVerificacion ${PROJECT_SOURCE_DIR}/bench/NucleoVerificacion.cpp)
  target_link_libraries(NucleoVerificacion PRIVATE calverin_migration calverin_bench_fakes)
  return()
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB CALVERIN_FAKES_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fakes/*.cpp)
add_library(calverin_fakes STATIC ${CALVERIN_FAKES_SOURCES})
target_include_directories(calverin_fakes PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(calverin_fakes PUBLIC calverin_platform)

file(GLOB CALVERIN_UNIT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(calverin_unit ${CALVERIN_UNIT_SOURCES})
target_link_libraries(calverin_unit PRIVATE calverin_wizard calverin_fakes GTest::gtest GTest::gmock GTest::gtest_main)
gtest_discover_tests(calverin_unit DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)

# The layers' order, held by the includes: no file includes a header of a
# layer above its own, and only src/win32 includes <windows.h>.
add_test(NAME layers COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh ${PROJECT_SOURCE_DIR}/src)
add_test(NAME layers-bites COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh --bites ${PROJECT_SOURCE_DIR}/src)

# Bad input, fuzzed (preset sanitizers): each tests/fuzz/Fuzz<Name>.cpp is a
# libFuzzer target over the core and the fakes, run by ctest for a short while
# from the seeds in tests/fuzz/corpus/<Name> (what it finds goes to the build
# folder, never to the sources). A crash, a hang, a leak or a sanitizer's
# report fails the test and leaves the input in build/sanitizers/fuzz/.
option(CALVERIN_FUZZ "Build the fuzzers (clang)" OFF)
set(CALVERIN_FUZZ_SECONDS 20 CACHE STRING "How long each fuzzer runs in the tests")
if(CALVERIN_FUZZ)
  file(GLOB CALVERIN_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/Fuzz*.cpp)
  foreach(src ${CALVERIN_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "^Fuzz" "" corto ${name})
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE calverin_wizard calverin_fakes)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(hallado ${CMAKE_BINARY_DIR}/fuzz/${corto})
    file(MAKE_DIRECTORY ${hallado})
    add_test(NAME fuzz.${corto}
      COMMAND ${name} -max_total_time=${CALVERIN_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
              -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/ ${hallado} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${corto})
    set_tests_properties(fuzz.${corto} PROPERTIES TIMEOUT 120)
  endforeach()
endif()
