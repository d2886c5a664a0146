// The verification's core on a dump file, natively, for the benchmark: the
// one reading of the dump (IndiceRespaldo, which counts the rows in the same
// reading, as the verification reads it) and every search a verification makes,
// or, with --literal, the reading line by line from the first line for every
// database, as the wizard read the dump before, over the dump's own lines (the
// generated dumps write each INSERT on a line of its own, whose values are
// data whatever they hold), and the rows counted in a reading of their own, as
// the verification does in that mode. Prints what
// the searches found (a checksum of their answers and line counts) and the
// rows of every table (their sum and a checksum), so that both ways can be
// compared on the same file.
//
//   NucleoVerificacion [--digestos] [--literal] DUMP NOMBRES
//
// --digestos: the one reading also takes the digest of every table's values,
// as the verification asks for it.
//
// NOMBRES: one database a line, its name then its tables, separated by tabs
// (GeneraRespaldo --nombres).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/FakePaginaCodigos.h"
#include "migration/ContadorFilas.h"
#include "migration/IndiceRespaldo.h"
#include "migration/Verificacion.h"

using namespace calverin;

namespace {

fakes::FakePaginaCodigos kPagina;
std::wstring Baja(const std::string& bytes) { return Minusculas(kPagina.DeAnsi(bytes)); }

struct Base {
  std::wstring nombre;
  std::vector<std::wstring> tablas;
};

std::vector<Base> LeeNombres(const char* ruta) {
  std::ifstream f(ruta);
  std::vector<Base> r;
  std::string linea;
  while (std::getline(f, linea)) {
    std::stringstream ss(linea);
    std::string campo;
    Base b;
    bool primero = true;
    while (std::getline(ss, campo, '\t')) {
      if (primero) b.nombre = Baja(campo);
      else b.tablas.push_back(Baja(campo));
      primero = false;
    }
    r.push_back(b);
  }
  return r;
}

std::uint64_t suma = 1469598103934665603ULL;
void Anota(std::int64_t v) { suma = (suma ^ static_cast<std::uint64_t>(v)) * 1099511628211ULL; }

// The rows of every table of every database, as the verification asks for
// them: "rows SUM CHECKSUM".
void MuestraFilas(const ContadorFilas& c, const std::vector<Base>& bases) {
  std::uint64_t s = 1469598103934665603ULL;
  std::int64_t total = 0;
  for (const auto& b : bases) {
    for (const auto& t : b.tablas) {
      const std::int64_t n = c.Filas(b.nombre, t);
      total += n;
      s = (s ^ static_cast<std::uint64_t>(n)) * 1099511628211ULL;
    }
  }
  std::printf("rows %lld %016llx\n", static_cast<long long>(total), static_cast<unsigned long long>(s));
}

bool digestos = false;

// The digests of every table's values (--digestos): how many are known, and
// a checksum of them.
void MuestraDigestos(const ContadorFilas& c) {
  std::uint64_t s = 0;
  std::size_t conocidos = 0;
  for (const auto& [t, v] : c.Digestos()) {
    conocidos += v.conocido;
    s = (s ^ v.digesto.a ^ (v.digesto.b << 1)) * 1099511628211ULL;
  }
  std::printf("digests %zu known of %zu %016llx\n", conocidos, c.Digestos().size(), static_cast<unsigned long long>(s));
}

int UnaLectura(const char* dump, const std::vector<Base>& bases) {
  std::vector<std::wstring> nombres;
  for (const auto& b : bases) nombres.push_back(b.nombre);
  IndiceRespaldo ix(nombres, Baja, std::numeric_limits<std::int32_t>::max(), digestos);
  const int fd = open(dump, O_RDONLY);
  if (fd < 0) return 1;
  // Blocks of 1 MiB from a page's start, as the verification reads them.
  std::vector<char> reserva((1 << 20) + 4096);
  char* bloque = reserva.data() + ((0 - reinterpret_cast<std::uintptr_t>(reserva.data())) & 4095);
  for (;;) {
    const ssize_t n = read(fd, bloque, 1 << 20);
    if (n < 0) return 1;
    if (n == 0) break;
    ix.Agrega(bloque, static_cast<std::size_t>(n));
  }
  close(fd);
  ix.Termina();
  for (const auto& b : bases) {
    std::int64_t n = 0;
    const bool hallada = ix.BuscaBase(b.nombre, n);
    Anota(hallada);
    Anota(n);
    if (!hallada) continue;
    for (const auto& t : b.tablas) {
      const bool esta = ix.BuscaTabla(t, n);
      Anota(esta);
      Anota(n);
      if (!esta) break;
    }
  }
  std::printf("lines %lld\n", static_cast<long long>(ix.LineasLeidas()));
  MuestraFilas(ix.Filas(), bases);
  if (digestos) MuestraDigestos(ix.Filas());
  return 0;
}

// The run-time's line input over a file read in 64 KiB blocks.
class Lineas {
 public:
  explicit Lineas(const char* ruta) : fd_(open(ruta, O_RDONLY)) {}
  ~Lineas() { if (fd_ >= 0) close(fd_); }
  bool Fin() { return i_ >= n_ && !Llena(); }
  std::string Lee() {
    std::string l;
    for (;;) {
      if (i_ >= n_ && !Llena()) return l;
      const char* p = buf_ + i_;
      const char* f = static_cast<const char*>(std::memchr(p, '\n', n_ - i_));
      const char* c = static_cast<const char*>(std::memchr(p, '\r', (f ? f : buf_ + n_) - p));
      const char* fin = c ? c : f;
      if (!fin) {
        l.append(p, static_cast<std::size_t>(buf_ + n_ - p));
        i_ = n_;
        continue;
      }
      l.append(p, static_cast<std::size_t>(fin - p));
      i_ = static_cast<std::size_t>(fin - buf_) + 1;
      if (*fin == '\r') {
        if (i_ >= n_) Llena();
        if (i_ < n_ && buf_[i_] == '\n') ++i_;
      }
      return l;
    }
  }

 private:
  bool Llena() {
    const ssize_t n = fd_ < 0 ? -1 : read(fd_, buf_, sizeof buf_);
    i_ = 0;
    n_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n_ > 0;
  }
  int fd_;
  char buf_[65536];
  std::size_t i_ = 0, n_ = 0;
};

// A line that is a whole INSERT, as the generated dumps write them.
bool Sentencia(const std::wstring& l) { return l.compare(0, 12, L"insert into ") == 0; }

int Literal(const char* dump, const std::vector<Base>& bases) {
  for (const auto& b : bases) {
    Lineas f(dump);
    std::int64_t n = 0;
    bool hallada = false;
    while (!f.Fin()) {
      ++n;
      const std::wstring l = Baja(f.Lee());
      if (Sentencia(l)) continue;
      if (l.find(b.nombre + L";") != std::wstring::npos && l.find(L"create database") != std::wstring::npos) {
        hallada = true;
        break;
      }
    }
    Anota(hallada);
    Anota(n);
    if (!hallada) continue;
    for (const auto& t : b.tablas) {
      bool esta = false;
      while (!f.Fin()) {
        const std::wstring l = Baja(f.Lee());
        ++n;
        if (Sentencia(l)) continue;
        if (l.find(L"create database") != std::wstring::npos) break;
        if (l.find(L"create table " + t + L" (") != std::wstring::npos) {
          esta = true;
          break;
        }
      }
      Anota(esta);
      Anota(n);
      if (!esta) break;
    }
  }
  // The rows, in a reading of their own.
  ContadorFilas filas(Baja);
  const int fd = open(dump, O_RDONLY);
  if (fd < 0) return 1;
  std::vector<char> reserva((1 << 20) + 4096);
  char* bloque = reserva.data() + ((0 - reinterpret_cast<std::uintptr_t>(reserva.data())) & 4095);
  for (ssize_t n; (n = read(fd, bloque, 1 << 20)) != 0;) {
    if (n < 0) return 1;
    filas.Agrega(bloque, static_cast<std::size_t>(n));
  }
  close(fd);
  filas.Termina();
  MuestraFilas(filas, bases);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--digestos") == 0) {  // the one reading, with the digests
    digestos = true;
    --argc;
    ++argv;
  }
  const bool literal = argc > 1 && std::strcmp(argv[1], "--literal") == 0;
  if (argc != (literal ? 4 : 3)) {
    std::fprintf(stderr, "uso: %s [--literal] DUMP NOMBRES\n", argv[0]);
    return 2;
  }
  const auto bases = LeeNombres(argv[literal ? 3 : 2]);
  const int r = literal ? Literal(argv[2], bases) : UnaLectura(argv[1], bases);
  std::printf("answers %016llx\n", static_cast<unsigned long long>(suma));
  return r;
}
