// The fake file system's sparse bytes: what is written reads back at its
// offset, every other byte reads as zero, zeros are not kept, and lengths go
// past 32 bits. The large-file tests rely on it to tell a good copy from a bad
// one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/BytesDispersos.h"

namespace calverin::fakes {
namespace {

constexpr std::int64_t kPagina = BytesDispersos::kPagina;
constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

// A plain model of the same file, for small offsets: the bytes as one string.
struct Escritura {
  std::int64_t desde;
  std::string bytes;
};

std::string Plano(const std::vector<Escritura>& escrituras, const std::vector<std::int64_t>& largos) {
  std::string r;
  for (const auto& e : escrituras) {
    const auto fin = static_cast<std::size_t>(e.desde) + e.bytes.size();
    if (r.size() < fin) r.resize(fin, '\0');
    r.replace(static_cast<std::size_t>(e.desde), e.bytes.size(), e.bytes);
  }
  for (const auto largo : largos) r.resize(static_cast<std::size_t>(largo), '\0');
  return r;
}

TEST(BytesDispersos, LeeLoEscritoYCerosEnLoDemas) {
  struct Caso {
    const char* nombre;
    std::vector<Escritura> escrituras;
    std::vector<std::int64_t> largos;  // resized to each, in order, after the writes
  };
  const std::string abc = "abc";
  const Caso casos[] = {
      {"nothing", {}, {}},
      {"a few bytes", {{0, "hola"}}, {}},
      {"past a hole", {{kPagina * 2 + 5, "x"}}, {}},
      {"across a page's end", {{kPagina - 2, "12345"}}, {}},
      {"over bytes already there", {{0, std::string(100, 'a')}, {50, "BB"}}, {}},
      {"zeros over bytes", {{0, "abcdef"}, {2, std::string(2, '\0')}}, {}},
      {"zeros only", {{0, std::string(3 * kPagina, '\0')}}, {}},
      {"cut inside a page", {{0, std::string(kPagina + 10, 'z')}}, {kPagina + 3}},
      {"cut, then longer: zeros where it was cut", {{0, std::string(kPagina + 10, 'z')}}, {kPagina + 3, kPagina + 9}},
      {"cut at a page's start, then longer", {{0, std::string(kPagina + 10, 'z')}}, {kPagina, kPagina + 9}},
      {"cut to nothing", {{0, abc}}, {0}},
      {"made longer", {{0, abc}}, {2 * kPagina + 1}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    BytesDispersos b;
    for (const auto& e : c.escrituras) b.Escribe(e.desde, e.bytes.data(), e.bytes.size());
    for (const auto largo : c.largos) b.Redimensiona(largo);
    const std::string plano = Plano(c.escrituras, c.largos);
    EXPECT_EQ(b.Tamano(), static_cast<std::int64_t>(plano.size()));
    EXPECT_TRUE(b.Todo() == plano);
    EXPECT_TRUE(b == BytesDispersos(plano));
    // Any piece, at any offset.
    for (std::int64_t desde : {std::int64_t{0}, std::int64_t{1}, kPagina - 1, kPagina, kPagina + 4}) {
      const std::string esperado =
          desde < static_cast<std::int64_t>(plano.size()) ? plano.substr(static_cast<std::size_t>(desde), 7) : "";
      EXPECT_TRUE(b.Texto(desde, 7) == esperado) << desde;
    }
  }
}

TEST(BytesDispersos, MasAllaDe4GiBSinGuardarLosCeros) {
  BytesDispersos b;
  b.Escribe(k4GiB - 2, "wxyz", 4);  // across 2^32
  b.Redimensiona(k4GiB + 100);
  EXPECT_EQ(b.Tamano(), k4GiB + 100);
  EXPECT_EQ(b.Texto(k4GiB - 4, 8), std::string("\0\0wxyz\0\0", 8));
  EXPECT_EQ(b.Texto(k4GiB + 98, 10), std::string(2, '\0'));
  EXPECT_EQ(b.Paginas(), 2u);
  // Zeros written over the holes keep nothing.
  const std::string ceros(30000, '\0');
  for (std::int64_t desde = 0; desde < 100 * 30000; desde += 30000) b.Escribe(desde, ceros.data(), ceros.size());
  EXPECT_EQ(b.Paginas(), 2u);
}

TEST(BytesDispersos, IgualesSoloConLosMismosBytesYElMismoLargo) {
  auto con = [](std::int64_t tamano, std::int64_t desde, const std::string& bytes) {
    BytesDispersos b;
    b.Escribe(desde, bytes.data(), bytes.size());
    b.Redimensiona(tamano);
    return b;
  };
  const BytesDispersos base = con(k4GiB + 8, k4GiB + 1, "ab");
  struct Caso {
    const char* nombre;
    BytesDispersos otro;
    bool iguales;
  };
  const Caso casos[] = {
      {"the same", con(k4GiB + 8, k4GiB + 1, "ab"), true},
      {"a byte of its own", con(k4GiB + 8, k4GiB + 1, "aB"), false},
      {"the bytes one further", con(k4GiB + 8, k4GiB + 2, "ab"), false},
      {"one byte longer", con(k4GiB + 9, k4GiB + 1, "ab"), false},
      {"the bytes at a 32-bit offset", con(k4GiB + 8, 1, "ab"), false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(base == c.otro, c.iguales) << c.nombre;
    EXPECT_EQ(c.otro == base, c.iguales) << c.nombre;
  }
}

TEST(BytesDispersos, ContieneTambienEntreDosPaginas) {
  BytesDispersos b;
  b.Escribe(5 * kPagina - 3, "secreto", 7);
  b.Escribe(9 * kPagina, "\0\0zz", 4);
  struct Caso {
    std::string bytes;
    bool esta;
  };
  const Caso casos[] = {{"secreto", true}, {"creto", true}, {"secre", true}, {"secretos", false},
                        {std::string("\0secreto", 8), true}, {std::string("\0\0zz", 4), true},
                        {std::string("\0\0\0zz", 5), true}, {"otro", false}};
  for (const auto& c : casos) EXPECT_EQ(b.Contiene(c.bytes), c.esta) << c.bytes;
}

}  // namespace
}  // namespace calverin::fakes
