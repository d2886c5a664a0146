#include "system/ArchivosNumerados.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ErroresArchivos.h"
#include "system/Texto.h"

namespace calverin {

using namespace platform;

namespace {
bool EsBinario(ModoArchivo modo) { return modo == ModoArchivo::BinarioLectura || modo == ModoArchivo::BinarioEscritura; }
}  // namespace

std::int16_t ArchivosNumerados::ArchivoLibre() {
  for (std::int16_t n = 1; n <= 255; ++n) {
    if (!abiertos_.count(n)) return n;
  }
  LanzaError(67);
}

void ArchivosNumerados::Abre(std::int16_t numero, const std::string& ruta, ModoArchivo modo) {
  if (numero < 1 || numero > 255) LanzaError(52);
  if (abiertos_.count(numero)) LanzaError(55);
  std::uint32_t acceso = kGENERIC_READ, compartir = kFILE_SHARE_READ | kFILE_SHARE_WRITE, disposicion = kOPEN_EXISTING;
  switch (modo) {
    case ModoArchivo::Entrada:
    case ModoArchivo::BinarioLectura:
      break;
    case ModoArchivo::Salida:
      acceso = kGENERIC_WRITE;
      compartir = kFILE_SHARE_READ;
      disposicion = kCREATE_ALWAYS;
      break;
    case ModoArchivo::BinarioEscritura:
      acceso = kGENERIC_READ | kGENERIC_WRITE;
      compartir = kFILE_SHARE_READ;
      disposicion = kOPEN_ALWAYS;
      break;
  }
  Manejador h = kSinManejador;
  if (const auto codigo = puerto_.CreateFileA(ruta, acceso, compartir, disposicion, h)) {
    LanzaErrorDeArchivo(codigo, true);
  }
  Abierto& a = abiertos_[numero];
  a.h = h;
  a.modo = modo;
}

void ArchivosNumerados::Cierra(std::int16_t numero) {
  auto it = abiertos_.find(numero);
  if (it == abiertos_.end()) return;
  const Abierto a = std::move(it->second);
  abiertos_.erase(it);
  // What was written reaches the disk before anyone relies on it (a copy
  // puts its file in place of another right after closing it).
  if (a.modo == ModoArchivo::Salida || a.modo == ModoArchivo::BinarioEscritura) puerto_.FlushFileBuffers(a.h);
  puerto_.CloseHandle(a.h);
}

void ArchivosNumerados::Vacia(std::int16_t numero) {
  if (const auto codigo = puerto_.FlushFileBuffers(DeNumero(numero).h)) LanzaErrorDeArchivo(codigo, false);
}

Manejador ArchivosNumerados::ManejadorDe(std::int16_t numero) { return DeNumero(numero).h; }

ArchivosNumerados::Abierto& ArchivosNumerados::DeNumero(std::int16_t numero) {
  auto it = abiertos_.find(numero);
  if (it == abiertos_.end()) LanzaError(52);
  return it->second;
}

ArchivosNumerados::Abierto& ArchivosNumerados::DeEntrada(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  if (a.modo != ModoArchivo::Entrada) LanzaError(54);
  return a;
}

std::int64_t ArchivosNumerados::Tamano(const Abierto& a) {
  std::int64_t tamano = 0;
  if (const auto codigo = puerto_.GetFileSizeEx(a.h, tamano)) LanzaErrorDeArchivo(codigo, false);
  return tamano;
}

std::int64_t ArchivosNumerados::LongitudLarga(std::int16_t numero) { return Tamano(DeNumero(numero)); }

std::int32_t ArchivosNumerados::Longitud(std::int16_t numero) {
  const std::int64_t tamano = LongitudLarga(numero);
  if (tamano > std::numeric_limits<std::int32_t>::max()) LanzaError(6);
  return static_cast<std::int32_t>(tamano);
}

bool ArchivosNumerados::FinArchivo(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  if (a.modo == ModoArchivo::Entrada) return a.inicio >= a.bufer.size() && !Llena(a);
  return a.posicion >= Tamano(a);
}

// --- Bytes ------------------------------------------------------------------------------

void ArchivosNumerados::LeeBytes(std::int16_t numero, std::uint8_t* datos, std::uint32_t tamano) {
  Abierto& a = DeNumero(numero);
  if (!EsBinario(a.modo)) LanzaError(54);
  // The size is asked for again only when the one seen last falls short: a
  // copy in chunks asks once, not at every chunk (under Wine each question
  // is a call of its own). A file cut short meanwhile by another program ends
  // the read with 62 all the same.
  const std::int64_t hasta = a.posicion + static_cast<std::int64_t>(tamano);
  if (hasta > a.tamanoVisto && hasta > (a.tamanoVisto = Tamano(a))) LanzaError(62);
  std::uint32_t leidos = 0;
  while (leidos < tamano) {
    std::uint32_t n = 0;
    const auto codigo = puerto_.ReadFile(a.h, datos + leidos, tamano - leidos, n);
    a.posicion += n;
    if (codigo) LanzaErrorDeArchivo(codigo, false);
    if (n == 0) LanzaError(62);
    leidos += n;
  }
}

void ArchivosNumerados::EscribeTodo(Abierto& a, const char* datos, std::size_t tamano) {
  std::size_t escritos = 0;
  while (escritos < tamano) {
    const auto pedir = static_cast<std::uint32_t>(std::min<std::size_t>(tamano - escritos, 1u << 30));
    std::uint32_t n = 0;
    const auto codigo = puerto_.WriteFile(a.h, datos + escritos, pedir, n);
    a.posicion += n;
    if (codigo) LanzaErrorDeArchivo(codigo, false);
    if (n == 0) LanzaError(61);
    escritos += n;
  }
}

void ArchivosNumerados::EscribeBytes(std::int16_t numero, const std::uint8_t* datos, std::uint32_t tamano) {
  Abierto& a = DeNumero(numero);
  if (a.modo == ModoArchivo::Entrada) LanzaError(54);
  if (a.modo == ModoArchivo::BinarioLectura) LanzaError(75);
  EscribeTodo(a, reinterpret_cast<const char*>(datos), tamano);
}

// --- Text lines ---------------------------------------------------------------------------

bool ArchivosNumerados::Llena(Abierto& a) {
  if (a.inicio > 0) {
    a.bufer.erase(0, a.inicio);
    a.inicio = 0;
  }
  const std::size_t antes = a.bufer.size();
  a.bufer.resize(antes + kBloqueLectura);
  std::uint32_t n = 0;
  const auto codigo = puerto_.ReadFile(a.h, &a.bufer[antes], static_cast<std::uint32_t>(kBloqueLectura), n);
  a.bufer.resize(antes + n);
  a.posicion += n;
  if (codigo) LanzaErrorDeArchivo(codigo, false);
  return n > 0;
}

bool ArchivosNumerados::SiguienteLinea(std::int16_t numero, std::string& linea) {
  Abierto& a = DeEntrada(numero);
  linea.clear();
  if (a.inicio >= a.bufer.size() && !Llena(a)) return false;
  for (;;) {
    const char* const datos = a.bufer.data();
    const std::size_t fin = a.bufer.size();
    std::size_t i = a.inicio;
    while (i < fin && datos[i] != '\r' && datos[i] != '\n') ++i;
    linea.append(datos + a.inicio, i - a.inicio);
    if (i == fin) {
      // The line goes on in the next block, or ends with the file.
      a.inicio = fin;
      if (!Llena(a)) return true;
      continue;
    }
    a.inicio = i + 1;
    if (datos[i] == '\r') {
      // A CR last of the block may have its LF first of the next one.
      if (a.inicio >= a.bufer.size()) Llena(a);
      if (a.inicio < a.bufer.size() && a.bufer[a.inicio] == '\n') ++a.inicio;
    }
    return true;
  }
}

std::string ArchivosNumerados::LeeLinea(std::int16_t numero) {
  std::string linea;
  if (!SiguienteLinea(numero, linea)) LanzaError(62);
  return linea;
}

std::wstring ArchivosNumerados::LeeLineaAncha(std::int16_t numero) { return DeAnsi(LeeLinea(numero)); }

bool ArchivosNumerados::SiguienteLinea(std::int16_t numero, std::wstring& linea) {
  std::string bytes;
  if (!SiguienteLinea(numero, bytes)) return false;
  linea = DeAnsi(bytes);
  return true;
}

std::size_t ArchivosNumerados::LeeBloque(std::int16_t numero, char* destino, std::size_t tamano) {
  Abierto& a = DeEntrada(numero);
  if (tamano == 0) return 0;
  if (a.inicio < a.bufer.size()) {
    const std::size_t n = std::min(tamano, a.bufer.size() - a.inicio);
    std::memcpy(destino, a.bufer.data() + a.inicio, n);
    a.inicio += n;
    return n;
  }
  a.bufer.clear();
  a.inicio = 0;
  std::uint32_t n = 0;
  const auto pedir = static_cast<std::uint32_t>(std::min<std::size_t>(tamano, 1u << 30));
  const auto codigo = puerto_.ReadFile(a.h, destino, pedir, n);
  a.posicion += n;
  if (codigo) LanzaErrorDeArchivo(codigo, false);
  return n;
}

void ArchivosNumerados::EscribeLinea(std::int16_t numero, const std::string& linea) {
  Abierto& a = DeNumero(numero);
  if (a.modo != ModoArchivo::Salida) LanzaError(54);
  std::string conFin;
  conFin.reserve(linea.size() + 2);
  conFin += linea;
  conFin += "\r\n";
  EscribeTodo(a, conFin.data(), conFin.size());
}

void ArchivosNumerados::EscribeLinea(std::int16_t numero, const std::wstring& linea) {
  EscribeLinea(numero, AAnsi(linea));
}

void ArchivosNumerados::Abre(std::int16_t numero, const std::wstring& ruta, ModoArchivo modo) {
  Abre(numero, AAnsi(ruta), modo);
}

// --- The program's table ------------------------------------------------------------------

ArchivosNumerados& Numerados() {
  static std::unique_ptr<ArchivosNumerados> tabla;
  static std::uint64_t instalacion = 0;
  if (!tabla || instalacion != NumeroDeInstalacion()) {
    tabla = std::make_unique<ArchivosNumerados>(*Sistema().archivos);
    instalacion = NumeroDeInstalacion();
  }
  return *tabla;
}

std::wstring TextoDeArchivo(const std::string& bytes) { return DeAnsi(bytes); }

}  // namespace calverin
