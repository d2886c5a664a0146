// Profile (.ini) files in memory, kept as the bytes that would be on disk and
// read and written the way Windows' profile functions do it (as Wine does it,
// where the two were compared):
//  - section and key names are matched without regard to ASCII case, after
//    their blanks around are removed; the first matching section is the one
//    used;
//  - on reading, a value loses the blanks around it, and one pair of matching
//    quotes (' or ") around it; it is cut to the buffer's size less one;
//  - on writing, the value loses its leading blanks, and so do the names of a
//    section or key that the write adds (they keep their trailing blanks);
//    the file is written back whole, one "[section]" or "key=value" line
//    each, ended by CR LF, with the blank lines dropped and the blanks around
//    the names and values that were read removed;
//  - a file name without any folder stands in the Windows folder.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/Perfil.h"

namespace calverin::fakes {

class FakePerfil : public platform::Perfil {
 public:
  // Where a file name without a folder is looked for.
  static constexpr const char* kCarpetaWindows = "C:\\WINDOWS";

  std::uint32_t GetPrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                         const std::string& porDefecto, std::string& buffer,
                                         std::uint32_t tamano, const std::string& archivo) override;
  bool WritePrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                  const std::string& valor, const std::string& archivo) override;

  // While set, every write fails and changes nothing (a read-only file or
  // folder, a missing drive, no rights).
  bool fallaEscritura = false;
  // The next write fails; the switch turns itself off.
  bool fallaProximaEscritura = false;
  // While set, every read gives the default, as when the file is locked by
  // another program.
  bool fallaLectura = false;

  // The bytes of a file as on disk; none when it does not exist.
  std::optional<std::string> Contenido(const std::string& archivo) const;
  // Writes a file by hand (creating it).
  void PonContenido(const std::string& archivo, std::string bytes);
  void BorraArchivo(const std::string& archivo);
  // True when any file holds these bytes anywhere (a secret must not).
  bool Guarda(const std::string& bytes) const;

 private:
  // The key under which a file is kept: its full name, in lower case.
  static std::string Llave(const std::string& archivo);

  std::map<std::string, std::string> archivos_;  // bytes by file
};

}  // namespace calverin::fakes
