#include "win32/DialogoClave.h"

#include <cstdint>
#include <vector>

#include "system/Cadenas.h"

namespace calverin::win32 {

namespace {

constexpr const wchar_t* kLetra = L"MS Sans Serif";
constexpr WORD kPuntos = 8;

// A dialog template in memory (DLGTEMPLATE and its items), so that the
// dialog needs no resource of the executable: the tests' programs show it
// too. Its texts are UTF-16, as every dialog template's are.
class Plantilla {
 public:
  Plantilla(DWORD estilo, short ancho, short alto, const wchar_t* titulo) {
    Dword(estilo);
    Dword(0);
    cuenta_ = palabras_.size();
    palabras_.push_back(0);  // items, counted as they are added
    Corto(0);
    Corto(0);
    Corto(ancho);
    Corto(alto);
    palabras_.push_back(0);  // no menu
    palabras_.push_back(0);  // the standard dialog class
    Texto(titulo);
    palabras_.push_back(kPuntos);
    Texto(kLetra);
  }

  // clase: 0x0080 button, 0x0081 edit, 0x0082 static.
  void Agrega(WORD clase, DWORD estilo, short x, short y, short ancho, short alto, WORD id, const wchar_t* texto) {
    if (palabras_.size() % 2 != 0) palabras_.push_back(0);  // items start on a DWORD
    Dword(estilo | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Corto(x);
    Corto(y);
    Corto(ancho);
    Corto(alto);
    palabras_.push_back(id);
    palabras_.push_back(0xFFFF);
    palabras_.push_back(clase);
    Texto(texto);
    palabras_.push_back(0);  // no creation data
    ++palabras_[cuenta_];
  }

  const DLGTEMPLATE* Datos() const { return reinterpret_cast<const DLGTEMPLATE*>(palabras_.data()); }

 private:
  void Dword(DWORD d) {
    palabras_.push_back(LOWORD(d));
    palabras_.push_back(HIWORD(d));
  }
  void Corto(short s) { palabras_.push_back(static_cast<WORD>(s)); }
  void Texto(const wchar_t* t) {
    for (; *t != L'\0'; ++t) palabras_.push_back(static_cast<WORD>(*t));
    palabras_.push_back(0);
  }

  // WORDs keep the template 2-byte aligned; the vector's storage is aligned
  // for DWORDs as the template's start must be.
  std::vector<WORD> palabras_;
  std::size_t cuenta_ = 0;
};

struct Respuesta {
  std::wstring clave;
  std::wstring confirmacion;
};

// The text of an edit field as it was typed, through the wide call (the
// ANSI one would turn a character the code page lacks into "?"), with the
// buffer wiped.
// Reads the field straight into texto: no temporary text is left behind
// holding the password.
void LeeCampo(HWND dialogo, int id, std::wstring& texto) {
  HWND campo = GetDlgItem(dialogo, id);
  const int largo = GetWindowTextLengthW(campo);
  std::vector<wchar_t> buffer(static_cast<std::size_t>(largo) + 1, L'\0');
  const int leidos = GetWindowTextW(campo, buffer.data(), largo + 1);
  BorraSecreto(texto);
  texto.assign(buffer.data(), leidos > 0 ? static_cast<std::size_t>(leidos) : 0);
  SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
}

void VaciaCampos(HWND dialogo) {
  SetDlgItemTextA(dialogo, kIdClave, "");
  SetDlgItemTextA(dialogo, kIdConfirmacion, "");
}

INT_PTR CALLBACK ProcDialogo(HWND dialogo, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialogo, DWLP_USER, lp);
      SetFocus(GetDlgItem(dialogo, kIdClave));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        auto* r = reinterpret_cast<Respuesta*>(GetWindowLongPtrA(dialogo, DWLP_USER));
        LeeCampo(dialogo, kIdClave, r->clave);
        LeeCampo(dialogo, kIdConfirmacion, r->confirmacion);
        VaciaCampos(dialogo);
        EndDialog(dialogo, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {  // the button, Esc and the close button
        VaciaCampos(dialogo);
        EndDialog(dialogo, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

bool PideClaveWin32(HWND dueno, std::wstring& clave, std::wstring& confirmacion) {
  Plantilla p(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 222, 96,
              kTituloDialogoClave);
  p.Agrega(0x0082, SS_LEFT, 7, 7, 208, 26,
           static_cast<WORD>(-1),
           L"Escriba la contraseña que tendrá el usuario root cuando se conecte al servidor desde los otros "
           L"equipos de la instalación.");
  p.Agrega(0x0082, SS_LEFT, 7, 38, 68, 8, static_cast<WORD>(-1), L"Contraseña:");
  p.Agrega(0x0081, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 78, 36, 137, 12, kIdClave, L"");
  p.Agrega(0x0082, SS_LEFT, 7, 56, 68, 8, static_cast<WORD>(-1), L"Confirmación:");
  p.Agrega(0x0081, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 78, 54, 137, 12, kIdConfirmacion, L"");
  p.Agrega(0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 111, 75, 50, 14, IDOK, L"Aceptar");
  p.Agrega(0x0080, BS_PUSHBUTTON | WS_TABSTOP, 165, 75, 50, 14, IDCANCEL, L"Cancelar");

  Respuesta r;
  const INT_PTR fin = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), p.Datos(), dueno, ProcDialogo,
                                              reinterpret_cast<LPARAM>(&r));
  if (fin != IDOK) {
    clave.clear();
    confirmacion.clear();
    return false;
  }
  clave = r.clave;
  confirmacion = r.confirmacion;
  BorraSecreto(r.clave);
  BorraSecreto(r.confirmacion);
  return true;
}

}  // namespace calverin::win32
