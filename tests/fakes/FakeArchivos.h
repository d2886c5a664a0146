// A file system in memory, with drives and network shares, folders, files with
// attributes, the listing by pattern and numbered files, and switches that
// make operations fail. Names are compared without regard to case, as Windows
// does; '/' and '\' both separate folders.
//
// It follows Windows where Windows is documented to differ from Wine: a run
// of '?' that meets the end of a name or a '.' matches fewer characters, down
// to none ("datos?" lists "datos" too; Wine 8 lists only "datos1"...). Where
// nothing says otherwise it does what a test under Wine showed: trailing dots
// of a pattern are ignored ("*." lists everything), a drive root lists no "."
// and "..".
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Archivos.h"

namespace calverin::fakes {

class FakeArchivos : public platform::Archivos {
 public:
  static constexpr std::uint32_t kSoloLectura = 0x01;
  static constexpr std::uint32_t kOculto = 0x02;
  static constexpr std::uint32_t kSistema = 0x04;
  static constexpr std::uint32_t kCarpeta = 0x10;
  static constexpr std::uint32_t kModificado = 0x20;  // the archive bit of new files

  enum class Operacion {
    Listar,         // PrimerNombre of a pattern in that folder
    Abrir,
    Longitud,
    Leer,           // reads that reach the byte desde or beyond
    Escribir,       // writes that reach the byte desde or beyond
    CrearCarpeta,
    CrearTemporal,  // in that folder
    Reemplazar,     // onto that destination
    Borrar,
  };

  // A machine with a drive C: and its root as the current folder.
  FakeArchivos();

  // The current folder, against which relative paths are taken.
  std::string carpetaActual = "C:\\";

  // --- The world -------------------------------------------------------------
  // A drive ("D:") or a network share ("\\servidor\recurso"); espacioLibre in
  // bytes, negative for no limit.
  void AgregaUnidad(const std::string& raiz, std::int64_t espacioLibre = -1);
  void PonEspacioLibre(const std::string& raiz, std::int64_t bytes);
  // A folder, with every missing level above it.
  void PonCarpeta(const std::string& ruta, std::uint32_t atributos = 0);
  // A file with its bytes, with every missing folder above it.
  void PonArchivo(const std::string& ruta, const std::string& contenido, std::uint32_t atributos = 0);
  void PonAtributos(const std::string& ruta, std::uint32_t atributos);
  // A file in use by another program that shares it with nobody: opening or
  // deleting it raises 70, putting another file in its place 75.
  void Bloquea(const std::string& ruta, bool bloqueado = true);
  // The operation on that path raises the error numero, from now on (veces
  // negative) or for the next veces calls.
  void Falla(Operacion op, const std::string& ruta, std::int32_t numero, std::int64_t desde = 0,
             int veces = -1);

  // --- Looking at it ---------------------------------------------------------
  bool Existe(const std::string& ruta) const;
  bool EsCarpeta(const std::string& ruta) const;
  std::string Contenido(const std::string& ruta) const;
  std::uint32_t Atributos(const std::string& ruta) const;
  // The names in a folder, hidden and system ones too, in listing order.
  std::vector<std::string> Nombres(const std::string& carpeta) const;
  // True when any name or file content holds these bytes.
  bool Guarda(const std::string& bytes) const;
  int ArchivosAbiertos() const { return static_cast<int>(abiertos_.size()); }

  struct Acceso {
    std::string ruta;
    std::uint32_t tamano;
  };
  struct Intento {
    std::string ruta;
    std::int32_t error;  // 0 when it was done
  };
  std::vector<Acceso> lecturas;         // every Lee that read
  std::vector<Acceso> escrituras;       // every Escribe that wrote
  std::vector<Intento> carpetas;        // every CreaCarpeta
  std::vector<std::string> listados;    // every PrimerNombre
  std::vector<std::string> temporales;  // every file made by CreaTemporal
  std::vector<Intento> reemplazos;      // every Reemplaza, by destination

  // --- The port ----------------------------------------------------------------
  std::string PrimerNombre(const std::string& patron, bool conCarpetas) override;
  std::string SiguienteNombre() override;
  std::int16_t ArchivoLibre() override;
  void Abre(std::int16_t numero, const std::string& ruta, Modo modo) override;
  std::int32_t Longitud(std::int16_t numero) override;
  void Lee(std::int16_t numero, std::uint8_t* datos, std::uint32_t tamano) override;
  void Escribe(std::int16_t numero, const std::uint8_t* datos, std::uint32_t tamano) override;
  std::string LeeLinea(std::int16_t numero) override;
  bool FinArchivo(std::int16_t numero) override;
  void EscribeLinea(std::int16_t numero, const std::string& linea) override;
  void Cierra(std::int16_t numero) override;
  void CreaCarpeta(const std::string& ruta) override;
  std::string CreaTemporal(const std::string& carpeta) override;
  void Reemplaza(const std::string& nuevo, const std::string& destino) override;
  void Borra(const std::string& ruta) override;
  bool MismoArchivo(const std::string& ruta1, const std::string& ruta2) override;

 private:
  struct Entrada {
    std::string nombre;   // as written when it was made
    std::string padre;    // the folder's key; empty for a root
    bool carpeta = false;
    std::uint32_t atributos = 0;
    std::string datos;
    bool bloqueada = false;
  };
  struct Unidad {
    std::int64_t libre = -1;
  };
  // A path taken apart: its root's key and its parts, as written.
  struct Ruta {
    std::string raiz;              // key of the root ("C:", "\\SERVIDOR\RECURSO")
    bool raizCompleta = true;      // false for "\\servidor" without a share
    std::vector<std::string> partes;
    bool barraFinal = false;
  };
  struct Abierto {
    std::string clave;
    std::string raiz;
    Modo modo;
    std::size_t posicion = 0;
  };
  struct Regla {
    Operacion op;
    std::string clave;
    std::int32_t numero;
    std::int64_t desde;
    int veces;
  };

  std::optional<Ruta> Resuelve(const std::string& ruta) const;
  Ruta ResuelveOFalla(const std::string& ruta) const;  // 52 for a malformed path
  static std::string Clave(const Ruta& r, std::size_t partes);
  static std::string Clave(const Ruta& r) { return Clave(r, r.partes.size()); }
  std::string ClaveDe(const std::string& ruta) const;
  const Entrada* Busca(const std::string& clave) const;
  Entrada* Busca(const std::string& clave);
  // The folder that holds the path's last part; 76 when it is not there.
  Entrada& Padre(const Ruta& r);
  Entrada& Crea(const Ruta& r, std::size_t partes, bool carpeta, std::uint32_t atributos);
  std::vector<const Entrada*> Hijos(const std::string& clave) const;
  bool AbiertoPorNosotros(const std::string& clave) const;
  void Comprueba(Operacion op, const std::string& clave, std::int64_t posicion = 0,
                 std::int64_t tamano = 0);
  Abierto& DeNumero(std::int16_t numero);
  void Escribe(Abierto& a, const std::string& bytes);

  std::map<std::string, Entrada> entradas_;  // by key: the upper-case full path
  std::map<std::string, Unidad> unidades_;   // by the root's key
  std::map<std::int16_t, Abierto> abiertos_;
  std::vector<Regla> reglas_;
  std::optional<std::vector<std::string>> listado_;  // the names still to give
  unsigned contadorTemporales_ = 0x1e4d;
};

}  // namespace calverin::fakes
