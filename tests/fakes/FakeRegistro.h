// The registry in memory: a tree of keys under the predefined roots, typed
// values kept as their raw bytes, and handles that are counted so that a test
// sees a handle that leaks or is closed twice. It answers as advapi32 does
// (as Wine does it, where the two were compared):
//  - key and value names match without regard to case (accented letters of
//    code page 1252 too); "" is the key's default value;
//  - a subkey path is split at backslashes (doubled or trailing ones do no
//    harm); one that starts with a backslash is refused (ERROR_BAD_PATHNAME);
//  - opening or creating "" under a root gives back the root itself;
//  - a query without a buffer gives the type and size; one whose buffer is too
//    small fails with ERROR_MORE_DATA and the size needed, copying nothing;
//    a text that fits with room to spare gets a NUL after it;
//  - setting a text whose size leaves out its NUL (the byte at datos[tamano]
//    is 0) stores the NUL too, as Windows does.
// Every key is in the one view that the program uses (the 32-bit one).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registro.h"

namespace calverin::fakes {

constexpr long kERROR_BAD_PATHNAME = 161;
constexpr long kERROR_INVALID_PARAMETER = 87;
constexpr long kERROR_KEY_DELETED = 1018;

struct ValorRegistro {
  std::uint32_t tipo = 0;
  std::vector<std::uint8_t> datos;
};

class FakeRegistro : public platform::Registro {
 public:
  FakeRegistro();
  ~FakeRegistro() override;

  long RegOpenKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) override;
  long RegCreateKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) override;
  long RegQueryValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t* tipo,
                        std::uint8_t* datos, std::uint32_t* tamano) override;
  long RegSetValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t tipo,
                      const std::uint8_t* datos, std::uint32_t tamano) override;
  long RegDeleteValueA(platform::ClaveRegistro clave, const std::string& nombre) override;
  long RegCloseKey(platform::ClaveRegistro clave) override;

  // Set-up and inspection by tests, by root and subkey path. They open no
  // handle and are not affected by the switches.
  void CreaClave(std::uint32_t raiz, const std::string& subclave);
  void PonValor(std::uint32_t raiz, const std::string& subclave, const std::string& nombre, std::uint32_t tipo,
                std::vector<std::uint8_t> datos);
  // A REG_SZ (or other text type) value stored with its terminating NUL.
  void PonTexto(std::uint32_t raiz, const std::string& subclave, const std::string& nombre,
                const std::string& texto, std::uint32_t tipo = platform::kREG_SZ);
  bool ExisteClave(std::uint32_t raiz, const std::string& subclave) const;
  std::optional<ValorRegistro> Valor(std::uint32_t raiz, const std::string& subclave,
                                     const std::string& nombre) const;
  // The number of values of a key (0 when it does not exist).
  std::size_t NumeroValores(std::uint32_t raiz, const std::string& subclave) const;
  // Deletes a key and everything under it; its open handles then answer
  // ERROR_KEY_DELETED.
  void BorraClave(std::uint32_t raiz, const std::string& subclave);

  // Switches: the next call of that function fails with the code given (and,
  // for open and create, hands back no handle). Each turns itself off.
  void FallaProximaApertura(long codigo = platform::kERROR_ACCESS_DENIED);
  void FallaProximaCreacion(long codigo = platform::kERROR_ACCESS_DENIED);
  void FallaProximaEscritura(long codigo = platform::kERROR_ACCESS_DENIED);
  void FallaProximoBorrado(long codigo = platform::kERROR_ACCESS_DENIED);
  // The n-th query from now (1 = the next one) fails with the code given.
  void FallaConsulta(int n, long codigo);

  // Handles opened or created and not closed yet (roots not counted).
  // True when any key or value name, or any value's data, holds these bytes.
  bool Guarda(const std::string& bytes) const;
  int ClavesAbiertas() const;
  // Calls of RegCloseKey with a handle that was not open (never opened, or
  // closed already).
  int CierresInvalidos() const { return cierresInvalidos_; }
  // The size that the last RegSetValueExA was given (before any NUL that it
  // added), none before the first one.
  std::optional<std::uint32_t> TamanoUltimaEscritura() const { return tamanoUltimaEscritura_; }

 private:
  struct Nodo;
  using Ruta = std::vector<std::string>;  // root's number, then names in upper case

  static std::optional<Ruta> RutaDe(std::uint32_t raiz, const std::string& subclave, long& error);
  Nodo* Busca(const Ruta& ruta) const;
  Nodo* Crea(const Ruta& ruta);
  // The key that a handle or a root stands for; null with the error when none.
  Nodo* Resuelve(platform::ClaveRegistro clave, long& error) const;
  long Abre(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave, bool crea);
  static bool ConsumeFallo(long& fallo, long& codigo);

  std::unique_ptr<Nodo> raices_;
  std::map<platform::ClaveRegistro, Ruta> abiertas_;
  platform::ClaveRegistro siguiente_ = 0x100;
  int cierresInvalidos_ = 0;
  long falloApertura_ = 0;
  long falloCreacion_ = 0;
  long falloEscritura_ = 0;
  long falloBorrado_ = 0;
  int consultaQueFalla_ = 0;
  long falloConsulta_ = 0;
  std::optional<std::uint32_t> tamanoUltimaEscritura_;
};

}  // namespace calverin::fakes
