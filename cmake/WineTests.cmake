# Tests under Wine (x86_64 build only).
#
#  - calverin_wine_tests: GoogleTest over the real adapters (profile files,
#    registry, files, processes...), cross-built and run by ctest through
#    tests/wine/wine-run.sh, one Wine process per test case.
#  - stand-ins: small Windows programs of ours (tests/wine/standins/*.cpp)
#    that play the programs the wizard only starts or watches.
#  - scenarios: tests/wine/scenarios/*.sh drive Calverin.exe in a fresh Wine
#    prefix as a user would.
#
# A fixture prepares one template prefix per build (wine-setup) and stops its
# wineserver at the end (wine-cleanup).

set(CALVERIN_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(CALVERIN_WINE_RUN ${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh)

# GoogleTest, cross-built from Debian's sources (needs the -posix compilers).
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock)
  target_compile_options(${t} PRIVATE -w)
endforeach()

include(GoogleTest)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CALVERIN_WINE_RUN})

add_test(NAME wine-setup COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/wine-setup.sh ${CALVERIN_WINE_DIR})
set_tests_properties(wine-setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 300
  ENVIRONMENT "CALVERIN_WINE_DIR=${CALVERIN_WINE_DIR}")
add_test(NAME wine-cleanup COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/wine-cleanup.sh ${CALVERIN_WINE_DIR})
set_tests_properties(wine-cleanup PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60
  ENVIRONMENT "CALVERIN_WINE_DIR=${CALVERIN_WINE_DIR}")
# A MariaDB server of the run's own in $CALVERIN_WINE_DIR/mariadb, with the
# ODBC driver registered there for unixODBC (wine-env.sh points ODBCSYSINI at it).
add_test(NAME mariadb-start COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/mariadb-start.sh ${CALVERIN_WINE_DIR}/mariadb)
set_tests_properties(mariadb-start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
add_test(NAME mariadb-stop COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/mariadb-stop.sh ${CALVERIN_WINE_DIR}/mariadb)
set_tests_properties(mariadb-stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# What the tests under the lock "compartido" take one after the other: the
# cost of each of them (see the scenarios' costs below).
set(CALVERIN_COSTE_COMPARTIDO 170)

file(GLOB CALVERIN_WINE_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/wine/*_test.cpp)
if(CALVERIN_WINE_TEST_SOURCES)
  add_executable(calverin_wine_tests ${CALVERIN_WINE_TEST_SOURCES})
  target_include_directories(calverin_wine_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(calverin_wine_tests PRIVATE calverin_wizard calverin_win32 gtest gmock gtest_main)
  target_link_options(calverin_wine_tests PRIVATE ${CALVERIN_STATIC_LINK})
  # Discovery happens when ctest starts, before any fixture: wine-run.sh makes
  # the template prefix itself when it is missing (a fresh build folder).
  # Their cost is that of their lane (some 150 s one after the other, under the
  # lock): ctest gives it a job of its own from the start, beside the longest
  # scenarios, instead of leaving it to the end (see the scenarios' costs).
  gtest_discover_tests(calverin_wine_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
    PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120 RESOURCE_LOCK compartido
    COST ${CALVERIN_COSTE_COMPARTIDO}
    ENVIRONMENT "CALVERIN_WINE_DIR=${CALVERIN_WINE_DIR}")
endif()

# Stand-in programs: one executable per source file.
file(GLOB CALVERIN_STANDIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/wine/standins/*.cpp)
set(CALVERIN_STANDINS "")
foreach(src ${CALVERIN_STANDIN_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} WIN32 ${src})
  target_link_libraries(${name} PRIVATE ${CALVERIN_SYSTEM_LIBS})
  target_link_options(${name} PRIVATE ${CALVERIN_STATIC_LINK})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/standins)
  list(APPEND CALVERIN_STANDINS ${name})
endforeach()

# Scenarios: each script drives Calverin.exe in a prefix of its own, on a
# display of its own, with servers of its own on ports nobody uses; so several
# of them run side by side (the preset's jobs), most of their time being
# waits: the program's own (an installer's window for 45 s, a server that
# answers late) and the user's. What shares the build's prefix, its display or
# the run's MariaDB server (the adapters' cases, and a scenario that uses that
# server) holds the lock "compartido": one of them at a time.
file(GLOB CALVERIN_SCENARIOS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/wine/scenarios/*.sh)
set(CALVERIN_SCENARIOS_COMPARTIDOS verifica-grande)
# The long scenarios, with about the seconds each takes (a clean run, the
# preset's jobs, 2 cores): ctest starts the costliest first. In a build folder
# of its own it knows no times yet and would start them in the order of their
# names, leaving a run of three minutes for the end; those not here are short
# and fill the gaps. (Once it has run them ctest keeps its own figures, in
# Testing/Temporary/CTestCostData.txt, but a cost set here comes first.)
set(CALVERIN_COSTES_ESCENARIOS
  fallo-servidor-paquete=200 fallo-reanuda=160 salvaguarda-ajenas=125
  salvaguarda-actualizaciones=115 fallo-disco=110 fallo-reanuda-restauracion=105
  salvaguarda-sin-ajustes=105 salvaguarda-manual=90 verifica-otro-servidor=100 valores=90 valores-cliente=150 actualizacion-servidor=70
  xevo=60 fallo-reanuda-respaldo=50 carpetas-grande=45 root-remoto=40 respaldo-vivo=30
  restauracion-reglas=30
  verifica-grande=${CALVERIN_COSTE_COMPARTIDO})
# (No scenario asks for two jobs (PROCESSORS 2): ctest starts such a test only
# when two jobs are free at once, which with the gaps filled by the short ones
# comes at the very end, where it lengthens the run.)
foreach(script ${CALVERIN_SCENARIOS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME wine.${name} COMMAND ${script})
  if(name IN_LIST CALVERIN_SCENARIOS_COMPARTIDOS)
    set_tests_properties(wine.${name} PROPERTIES RESOURCE_LOCK compartido)
  endif()
  set(tiempo 300)
  foreach(coste ${CALVERIN_COSTES_ESCENARIOS})
    if(coste MATCHES "^${name}=([0-9]+)$")
      set_tests_properties(wine.${name} PROPERTIES COST ${CMAKE_MATCH_1})
      # The longest, mostly the program's own waits, take half as long again
      # on a machine busy with other builds: room to the limit.
      if(CMAKE_MATCH_1 GREATER_EQUAL 100 AND NOT name IN_LIST CALVERIN_SCENARIOS_COMPARTIDOS)
        set(tiempo 600)
      endif()
    endif()
  endforeach()
  # A scenario that cannot run on this machine (carpetas-grande without the
  # room for its copy) says why and exits with 77: skipped, not passed.
  set_tests_properties(wine.${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${tiempo} SKIP_RETURN_CODE 77
    ENVIRONMENT "CALVERIN_WINE_DIR=${CALVERIN_WINE_DIR};CALVERIN_EXE=$<TARGET_FILE:Calverin>;CALVERIN_STANDINS_DIR=${CMAKE_BINARY_DIR}/standins;CALVERIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endforeach()

# A driver setup DLL of the tests' own (ConfigDSN), built beside the stand-ins:
# it records what the ODBC installer hands it and keeps the data sources.
file(GLOB CALVERIN_SETUPDLL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/wine/setupdll/*.cpp)
add_library(setupodbc SHARED ${CALVERIN_SETUPDLL_SOURCES})
target_link_libraries(setupodbc PRIVATE advapi32 kernel32)
target_link_options(setupodbc PRIVATE ${CALVERIN_STATIC_LINK})
set_target_properties(setupodbc PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/standins)

# The Wine tests start stand-ins; scenarios start them and Calverin.exe.
if(TARGET calverin_wine_tests AND CALVERIN_STANDINS)
  add_dependencies(calverin_wine_tests ${CALVERIN_STANDINS})
endif()
if(TARGET calverin_wine_tests)
  add_dependencies(calverin_wine_tests setupodbc)
endif()
