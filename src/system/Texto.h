// Rutinas: the one conversion between the program's wide texts and the ANSI
// bytes that the ports take and give, over the installed code page
// (Sistema().paginaCodigos); and the one to the OEM code page, for the batch
// files that the command interpreter reads.
//
// It is made at the edge of the byte ports only: inside the system routines,
// which offer the layers above wide entry points, and in the adapters. The
// migration and the wizard speak std::wstring and never convert (the layers'
// check holds them to it). Include it from source files, not from headers.
#pragma once
#include <cstdint>
#include <string>

namespace calverin {

// Wide text to ANSI bytes (characters outside the code page become '?').
std::string AAnsi(const std::wstring& texto);
// ANSI bytes to wide text.
std::wstring DeAnsi(const std::string& bytes);
// Wide text to bytes of the OEM code page; completo is false when a character
// that the code page lacks became '?'.
std::string AOem(const std::wstring& texto, bool& completo);
// The OEM code page's number (GetOEMCP).
std::uint32_t PaginaOem();

}  // namespace calverin
