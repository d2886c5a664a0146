// Which database server answers: its version (SELECT VERSION()) and its data
// folder (SHOW VARIABLES LIKE 'datadir'), each as the server gives it. The
// old server (4.0) and the new one (5.1) answer both; a 4.0 and a MariaDB
// server end the data folder with a backslash or a slash, and the text is
// kept exactly so. Two identities are the same server when both texts are
// equal, byte for byte: nothing is trimmed or folded.
#pragma once
#include <string>

namespace calverin {

class Conexion;

struct IdentidadServidor {
  std::wstring version;
  std::wstring datos;  // the data folder
  // False for counts written before the server was recorded.
  bool Conocida() const { return !version.empty() || !datos.empty(); }
  bool operator==(const IdentidadServidor& o) const { return version == o.version && datos == o.datos; }
  bool operator!=(const IdentidadServidor& o) const { return !(*this == o); }
};

// The server at the other end of the open connection. Raises the statements'
// errors, and 13 when an answer has no row.
IdentidadServidor LeeIdentidadServidor(Conexion& cn);

// The server of section [BaseDatos] of the settings file, through a
// connection of its own to its database "mysql". Raises why it cannot be
// read (no connection: the driver's words).
IdentidadServidor IdentidadDelServidor(std::wstring& archivoIni);

// The server for a message: "versión 4.0.16-nt, carpeta de datos c:\mysql\data\".
std::wstring DescribeServidor(const IdentidadServidor& servidor);

}  // namespace calverin
