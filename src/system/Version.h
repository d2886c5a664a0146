// The program's version, written once: the version resource of Calverin.exe
// (win32/Calverin.rc) and the log's first line of every run take it from
// here. Kept to preprocessor lines outside the C++ part, so that the resource
// compiler can read it.
#pragma once

#define CALVERIN_VERSION_BINARIA 1,0,0,0
#define CALVERIN_VERSION_TEXTO "1.0.0"

#ifndef RC_INVOKED
namespace calverin {
inline constexpr const wchar_t* kVersionPrograma = L"" CALVERIN_VERSION_TEXTO;
}  // namespace calverin
#endif
