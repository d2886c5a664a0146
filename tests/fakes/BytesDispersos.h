// The bytes of a file of the in-memory file system, kept as a sparse file
// keeps them: its length, and the pages that hold anything but zeros; every
// other byte reads as zero. A file of several GiB made of zeros and a few
// blocks takes the memory of those blocks, and so does its copy: zeros written
// where nothing was kept are not kept either. Lengths and offsets are 64-bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace calverin::fakes {

class BytesDispersos {
 public:
  static constexpr std::int64_t kPagina = 65536;

  BytesDispersos() = default;
  // Exactly these bytes.
  explicit BytesDispersos(const std::string& bytes);

  std::int64_t Tamano() const { return tamano_; }
  // Cut to that length, or made longer with zeros.
  void Redimensiona(std::int64_t tamano);
  // The bytes at that offset, the file made longer when they go past its end
  // (with zeros between its end and the offset).
  void Escribe(std::int64_t desde, const char* datos, std::size_t n);
  // n bytes from that offset, all of them inside the file.
  void Lee(std::int64_t desde, char* destino, std::size_t n) const;
  // The bytes from that offset up to n of them, fewer at the end of the file.
  std::string Texto(std::int64_t desde, std::int64_t n) const;
  // The whole file (for a small one).
  std::string Todo() const { return Texto(0, tamano_); }
  // The same length and the same bytes, compared page by page (no file is
  // read whole).
  bool operator==(const BytesDispersos& otro) const;
  bool operator!=(const BytesDispersos& otro) const { return !(*this == otro); }
  // True when these bytes (not all zeros) are somewhere in the file.
  bool Contiene(const std::string& bytes) const;
  // The pages kept, for a test that the zeros of a large file are not.
  std::size_t Paginas() const { return paginas_.size(); }

 private:
  // The page's bytes from the offset inside it: n of them, zeros past what it
  // keeps (or for a page not kept).
  void DePagina(std::int64_t pagina, std::int64_t dentro, char* destino, std::size_t n) const;

  std::int64_t tamano_ = 0;
  // By page number; a page may keep fewer than kPagina bytes: the rest are
  // zeros.
  std::map<std::int64_t, std::string> paginas_;
};

}  // namespace calverin::fakes
