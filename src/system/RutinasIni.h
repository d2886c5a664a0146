// Rutinas: the settings file and the registry.
//
// Thin wrappers over the profile and registry functions of the platform, with
// rules of their own: section, key and file name are normalised before every
// profile access (in the caller's own variables), an empty value is stored as
// two apostrophes, and a registry value always reads back as text. None of
// them shows a message or raises an error.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Registro.h"

namespace calverin {

// Trims the three texts, removes every "[" and "]" from the section, and adds
// ".ini" to a file name that has no "." anywhere.
void NormalizaIni(std::wstring& seccion, std::wstring& clave, std::wstring& archivo);

// Writes a value ("''" for the empty text). Section, key and file name are
// normalised in the caller's variables.
void GrabaIni(std::wstring& seccion, std::wstring& clave, std::wstring valor, std::wstring& archivo);
// The same for section and key given as values (literals): only the file name
// is normalised in the caller's variable.
void GrabaIni(const std::wstring& seccion, const std::wstring& clave, std::wstring valor,
              std::wstring& archivo);

// Reads a value: at most 254 characters, untrimmed; a stored "''", a missing
// key and a missing file read as the empty text.
std::wstring LeeIni(std::wstring& seccion, std::wstring& clave, std::wstring& archivo);
std::wstring LeeIni(const std::wstring& seccion, const std::wstring& clave, std::wstring& archivo);

// A registry value as text (types 1 to 4; anything else, or a failure, reads
// as the empty text).
std::wstring LeeRegistro(const std::wstring& subclave, const std::wstring& nombre, std::uint32_t raiz);
std::wstring LeeValorRegistro(platform::ClaveRegistro clave, const std::wstring& nombre);
// The text up to its first NUL character.
std::wstring CortaEnNulo(const std::wstring& texto);
// Writes a REG_SZ value (stored without a terminating NUL), creating the key.
void GrabaRegistro(const std::wstring& subclave, const std::wstring& nombre, const std::wstring& datos,
                   std::uint32_t raiz);
// Deletes a value; a missing key is created and left empty.
void BorraRegistro(const std::wstring& subclave, const std::wstring& nombre, std::uint32_t raiz);

}  // namespace calverin
