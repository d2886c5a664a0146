# Windows build (mingw-w64): Calverin.exe, and, on x86_64, the tests that run
# the real adapters and the whole program under Wine.
enable_language(RC)

set(CALVERIN_STATIC_LINK -static -static-libgcc -static-libstdc++)
set(CALVERIN_SYSTEM_LIBS comctl32 gdi32 user32 kernel32 advapi32 shell32 odbc32 odbccp32)

# The adapters: the real Windows API behind the ports (everything in
# src/win32 but the program's entry point). They use the ports and a few of
# the system routines, never the migration or the wizard.
file(GLOB CALVERIN_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/win32/*.cpp)
list(FILTER CALVERIN_WIN32_SOURCES EXCLUDE REGEX "/WinMain\\.cpp$")
add_library(calverin_win32 STATIC ${CALVERIN_WIN32_SOURCES})
target_link_libraries(calverin_win32 PUBLIC calverin_system ${CALVERIN_SYSTEM_LIBS})
target_compile_definitions(calverin_win32 PUBLIC WINVER=0x0501 _WIN32_WINNT=0x0501)

add_executable(Calverin WIN32
  ${PROJECT_SOURCE_DIR}/src/win32/WinMain.cpp
  ${PROJECT_SOURCE_DIR}/src/win32/Calverin.rc)
target_link_libraries(Calverin PRIVATE calverin_wizard calverin_win32)
target_link_options(Calverin PRIVATE ${CALVERIN_STATIC_LINK})
set_target_properties(Calverin PROPERTIES OUTPUT_NAME Calverin)

# The benchmark's programs are built only when asked for by name (bench/run.sh
# does): the tests use neither, and every build of the presets would make them.
# The benchmark's copy (bench/run.sh): CopiaArchivo alone, in-process, over
# the real adapters, timed by the program itself.
add_executable(CopiaArchivoBench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/CopiaArchivoBench.cpp)
target_link_libraries(CopiaArchivoBench PRIVATE calverin_win32)
target_link_options(CopiaArchivoBench PRIVATE ${CALVERIN_STATIC_LINK})
# The values' proof of step 1 on the server's side (DigestoServidor of every
# table of the dump), in-process over the real adapters, timed by itself.
add_executable(DigestoServidorBench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/DigestoServidorBench.cpp)
target_link_libraries(DigestoServidorBench PRIVATE calverin_migration calverin_win32)
target_link_options(DigestoServidorBench PRIVATE ${CALVERIN_STATIC_LINK})

if(NOT CALVERIN_TESTS)
  return()
endif()

# Every build checks what it produced: a GUI program that needs only the
# system's DLLs (the i686 build is checked, not run: these machines run no
# 32-bit programs).
add_test(NAME pe_check COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/check-pe.sh
  $<TARGET_FILE:Calverin> ${CMAKE_SYSTEM_PROCESSOR})

if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  return()
endif()

include(cmake/WineTests.cmake)
