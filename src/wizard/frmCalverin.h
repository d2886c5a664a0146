// The wizard's one window: its state, its start-up and its step runners.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "migration/Migracion.h"
#include "migration/Progreso.h"
#include "migration/Verificacion.h"
#include "migration/Productos.h"
#include "platform/Plataforma.h"

namespace calverin {

// Settings file keys and texts the window relies on.
inline constexpr const wchar_t* kClaveArranque = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kValorArranque = L"Calverin";

// The step number that a "Proceso actual" text stands for: the number at its
// start, rounded half to even; 0 for anything outside 0 to 10.
std::uint8_t PasoDeTexto(const std::wstring& texto);

// The window shows the migration's progress in its status label Label1 and
// with its cursor.
class frmCalverin : public platform::EventosVentana, public Progreso {
 public:
  frmCalverin() = default;

  // --- The window's notifications ---------------------------------------
  void AlCargar() override;
  void AlActivar() override;
  void AlDescargar() override;
  void AlPulsarPaso(std::int16_t indice) override { ResaltaPaso(indice); }
  void AlPulsarIniciar() override;
  void AlCumplirTimer2() override { VigilaVentana(); }

  // --- Progress through the ten steps ------------------------------------
  void MarcaPasoActual();
  void MarcaPasosHechos();
  void ResaltaPaso(std::int16_t indice);

  // --- The step runners ---------------------------------------------------
  void Proceder();
  void EjecutaManual();

  // The actions of the steps (the program's own unless a test hangs others).
  AccionesMigracion* acciones = &MigracionDelPrograma();

  // --- Root's password for the other machines (step 8) ---------------------
  // Asks for it until the two fields hold the same non-empty text, or the user
  // cancels (then says that root will not be opened). The password itself is
  // wiped at once: only the server's hash of it is kept, in memory, in
  // HashClaveRoot, until the root account has been opened, then wiped too.
  bool PideClaveRoot();
  void OlvidaClaveRoot();

  // --- The migration's progress, in Label1 and the cursor -------------------
  // The fixed first line is the label's tag.
  void MuestraEstado(bool visible) override;
  void PonEstado(const std::wstring& texto) override;
  void FijaEncabezado() override;
  void PonCuenta(const std::wstring& cuenta) override;
  void PonBarra(int porcentaje) override;
  void PonEspera(bool espera) override;

  // --- The installer watch -------------------------------------------------
  // Without conAviso a package that did not install shows no box of its own:
  // the caller tells the user (a step that goes on without it).
  bool InstalaYEspera(const std::wstring& paquete, const std::wstring& titulo1,
                      const std::wstring& titulo2, bool conAviso = true);
  void VigilaVentana();

  // --- Wizard state, for the program's whole life ---------------------------
  std::wstring RutaBin;
  std::wstring ArchivoIni;
  bool VentanaEncontrada = false;
  std::wstring TituloVentana;
  bool Automatico = false;
  float Segundos = 0.0f;
  std::uint8_t Paso = 0;
  bool PrimeraVez = false;
  bool EsServidor = false;
  EstadoVerificacion verificacion;  // ArchivoRespaldo, HayAlertas, Lineas
  std::wstring HashClaveRoot;  // never written anywhere; see PideClaveRoot
  bool HayClaveRoot = false;

  ~frmCalverin() override {
    OlvidaClaveRoot();
    SueltaInstalador();
  }

 private:
  void GrabaPaso();
  void AnotaInicio();
  void LeeRutaBin();
  bool AccionDelPaso(std::uint8_t paso, std::wstring& linea);
  bool EjecutaLinea(std::uint8_t paso, const std::wstring& linea);
  // Before a run: the files in the program's folder that its steps will need
  // are all there; otherwise one box names the missing ones.
  bool ArchivosDeLaCorrida();
  bool enMarcha_ = false;  // a press of "&Iniciar" is being handled
  // Step 8 was prepared (its action ran): its end opens root, and checks the
  // restore when restaurar_.
  bool pasoRestauracion_ = false;
  // This press kept the verified dump at step 0 (the old server is gone):
  // the verification of step 1 is not run again on it.
  bool respaldoConservado_ = false;
  // What step 0 says under its command line (the previous dump kept aside).
  std::wstring notaRespaldo_;
  // What this press left undone or unproven and went on past (the user
  // chose so, or it carries no data): the "Fin" box names each, so that the
  // end never reads as a whole upgrade when it is not one.
  std::vector<std::wstring> pendientes_;
  void MuestraFin();
  bool restaurar_ = false;
  // Step 8 checks the new server against the counts after its script (or
  // without one, when no check of ours has passed since the last restore).
  bool comprobar_ = false;
  bool PreparaRestauracion(std::wstring& linea);
  bool TerminaRestauracion(const std::wstring& linea);
  void EsperaVentana();
  void EsperaCierre();
  void AnotaVentana(const std::wstring& titulo);
  // The installer a step opened, while its windows are awaited: kept from one
  // press to the next while it is still starting.
  platform::Manejador instalador_ = 0;
  std::wstring paqueteInstalador_;
  void SueltaInstalador();
};

}  // namespace calverin
