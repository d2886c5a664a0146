// The running program as the run-time reports it, and its working folder.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Programa.h"

namespace calverin::fakes {

class FakePrograma : public platform::Programa {
 public:
  std::wstring carpeta = L"C:\\Calverin";
  std::wstring nombre = L"Calverin";
  std::wstring lineaComandos;
  // Folders that exist, for CambiaCarpeta (any folder when empty), and drives
  // that exist, for CambiaUnidad (letters, upper case).
  std::vector<std::wstring> carpetasExistentes;
  std::wstring unidadesExistentes = L"CD";

  std::wstring Carpeta() const override { return carpeta; }
  std::wstring NombreEjecutable() const override { return nombre; }
  std::wstring LineaComandos() const override { return lineaComandos; }
  void CambiaCarpeta(const std::wstring& c) override;
  void CambiaUnidad(const std::wstring& u) override;
  std::wstring CarpetaActual() const override;

  // Called with the new working folder after every change: the other fakes
  // that resolve relative paths follow it.
  std::function<void(const std::wstring&)> alCambiarCarpeta;

  // Every change asked for, in order, as "dir:<folder>" and "drive:<text>".
  std::vector<std::wstring> cambios;

 private:
  std::wstring actual_ = L"C:\\WINDOWS\\system32";
  std::wstring carpetaPorUnidad_[26];
};

}  // namespace calverin::fakes
