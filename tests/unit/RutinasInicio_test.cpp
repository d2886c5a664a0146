// Start-up from a network folder: cmd cannot run a batch file there, so the
// program refuses it with one box before it writes anything, and before it
// asks for administrator rights.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "system/Rutinas.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using platform::kHKEY_LOCAL_MACHINE;

const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(PuedeIniciar, UnaCarpetaDeRedSeRechazaSinEscribirNada) {
  struct Caso {
    std::wstring carpeta;
    bool elevado;
    bool sigue;
  };
  const Caso casos[] = {
      {L"\\\\srv\\sh\\x", true, false},
      {L"\\\\srv\\sh\\x", false, false},  // refused before the rights are asked for
      {L"\\\\?\\UNC\\srv\\sh", true, false},
      {L"\\\\?\\unc\\srv\\sh\\Calverin", true, false},
      {L"//srv/sh/x", true, false},
      {L"\\\\?\\C:\\x", true, true},
      {L"\\\\.\\C:\\x", true, true},
      {L"C:\\x", true, true},
      {L"Z:\\Calverin", true, true},  // a drive letter mapped to a share
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.carpeta.begin(), c.carpeta.end()));
    fakes::FakePlataforma w;
    frmCalverin form;
    w.ventana.eventos = &form;
    w.programa.carpeta = c.carpeta;
    w.programa.unidadesExistentes += L'Z';
    w.elevacion.elevado = c.elevado;
    w.elevacion.errorRelanzado = platform::kERROR_CANCELLED;

    // What WinMain does: the window's load only when start-up goes on.
    const bool sigue = PuedeIniciar();
    if (sigue) form.AlCargar();

    EXPECT_EQ(sigue, c.sigue);
    const std::string ini = std::string(c.carpeta.begin(), c.carpeta.end()) + "\\Calverin.ini";
    if (c.sigue) {
      EXPECT_TRUE(w.elevacion.mensajes.empty());
      EXPECT_TRUE(w.perfil.Contenido(ini).has_value());
      EXPECT_FALSE(LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE).empty());
      continue;
    }
    ASSERT_EQ(w.elevacion.mensajes.size(), 1u);
    EXPECT_EQ(w.elevacion.mensajes[0].titulo, "Atenci\xF3n");
    EXPECT_EQ(w.elevacion.mensajes[0].estilo, static_cast<std::uint32_t>(platform::kMB_ICONERROR));
    const std::string& texto = w.elevacion.mensajes[0].texto;
    EXPECT_NE(texto.find("una carpeta de la red (" + std::string(c.carpeta.begin(), c.carpeta.end()) + ")"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("Copie la carpeta del programa, con todos sus archivos, a una carpeta de un disco local"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("ejecute el programa desde ah\xED"), std::string::npos) << texto;
    // Nothing written, nothing asked, nothing started, no folder changed.
    EXPECT_FALSE(w.perfil.Contenido(ini).has_value());
    EXPECT_TRUE(LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE).empty());
    EXPECT_EQ(w.elevacion.llamadas, std::vector<std::string>{"MessageBoxA"}) << "no token asked for";
    EXPECT_TRUE(w.elevacion.relanzados.empty());
    EXPECT_TRUE(w.programa.cambios.empty());
  }
}

}  // namespace
}  // namespace calverin
