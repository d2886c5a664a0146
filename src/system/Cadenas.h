// Small text helpers shared by the layers, with the run-time's rules.
#pragma once
#include <cstddef>
#include <string>

namespace calverin {

// Removes the leading and trailing spaces (spaces only, not tabs).
std::wstring RecortaEspacios(const std::wstring& texto);
// Upper case, letter by letter (accented letters of the ANSI code page too).
std::wstring Mayusculas(const std::wstring& texto);
// The decimal number at the start of the text: optional blanks, a sign,
// digits, a decimal point and digits, an exponent; 0 when there is none.
double NumeroAlInicio(const std::wstring& texto);
// A file of the program's folder: the folder, one backslash and the name.
std::wstring EnCarpetaPrograma(const std::wstring& nombre);

// Overwrites a text that held a secret (a password) with zeros, in place,
// so that the memory it leaves behind no longer holds it, then empties it.
void BorraSecreto(std::wstring& texto);
void BorraSecreto(std::string& texto);
// The same for bytes of memory that held one (a digest of it, a buffer).
void BorraSecreto(void* memoria, std::size_t bytes);

}  // namespace calverin
