// The password dialog of the window: root's password for the other
// machines and its confirmation, both masked, "Aceptar" and "Cancelar".
#pragma once
#include <windows.h>

#include <string>

namespace calverin::win32 {

inline constexpr const wchar_t* kTituloDialogoClave = L"Contraseña de root";
// Control ids, for programs that read the dialog from outside.
inline constexpr int kIdClave = 101;
inline constexpr int kIdConfirmacion = 102;

// Shows the dialog modal to the owner. True on "Aceptar" with the two
// fields' texts; false on "Cancelar", Esc or the close button, with both
// empty. The fields are emptied before the dialog goes, and every buffer
// that held what was typed is wiped.
bool PideClaveWin32(HWND dueno, std::wstring& clave, std::wstring& confirmacion);

}  // namespace calverin::win32
