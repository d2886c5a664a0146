// The digest of a table's values: the row hash is MurmurHash3 x64-128 (its
// published verification value), fed in pieces of any size; rows are a
// multiset (order free, repeats count); NULL, the text "NULL" and the empty
// string differ, as do values that would run together; each type's normal
// form makes the old and the new server's texts of one value equal and keeps
// different values apart; the digest's text reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "migration/Digesto.h"

namespace calverin {
namespace {

// With nulo set, DeFilas reports the value through Nulo alone and never looks at bytes; a
// std::string lets a value carry zero bytes of its own.
struct Valor {
  bool nulo;
  std::string bytes;
};
Valor V(std::string s) { return {false, std::move(s)}; }
const Valor kNulo{true, {}};
using Fila = std::vector<Valor>;

// The rows fed to a table's digest, each value cut in pieces of `trozo` bytes.
Digesto DeFilas(const std::vector<Fila>& filas, std::vector<FormaNormal> columnas = {}, std::size_t trozo = 0) {
  // The forms go by a value's position in its row, so columnas[0] is applied to the first value of
  // every row.
  DigestoTabla d(std::move(columnas));
  for (const Fila& f : filas) {
    for (const Valor& v : f) {
      if (v.nulo) {
        // Nulo stands for the whole value, so the continue skips FinValor; calling both would
        // report two values for one column.
        d.Nulo();
        continue;
      }
      // With trozo 0 the step is one more than the length, so a value goes in one piece and the
      // step is never 0.
      const std::size_t t = trozo == 0 ? v.bytes.size() + 1 : trozo;
      // An empty value makes no Bytes call at all: FinValor alone tells the digest that it was
      // there.
      for (std::size_t i = 0; i < v.bytes.size(); i += t) {
        // The last piece is cut to what is left: 7 bytes in pieces of 3 go as 3, 3 and 1.
        d.Bytes(v.bytes.data() + i, std::min(t, v.bytes.size() - i));
      }
      d.FinValor();
    }
    // Called for a row of no values too, so {} still counts as one row.
    d.FinFila();
  }
  return d.Resultado();
}

TEST(DigestoTest, TheRowHashIsMurmur3x64_128) {
  // SMHasher's verification: the hashes of {}, {0}, {0,1}, ... {0..254}, each
  // with the seed 256 - its length, hashed again with seed 0; its first 4 bytes.
  unsigned char clave[256];
  unsigned char hashes[256 * 16];
  for (int i = 0; i < 256; ++i) {
    clave[i] = static_cast<unsigned char>(i);
    // The seed falls as the key grows: 256 for the empty key, 1 for the key of 255 bytes.
    Murmur128 m(static_cast<std::uint32_t>(256 - i));
    // Only the first i bytes are hashed, so the byte just stored at clave[i] is first read in the
    // next round: for i = 3 the key is {0, 1, 2}.
    m.Agrega(clave, static_cast<std::size_t>(i));
    std::uint64_t h[2];
    m.Fin(h[0], h[1]);
    // The two halves are laid out lowest byte first, h[0] before h[1]: k = 9 takes the second
    // lowest byte of h[1]. Shifts give the same bytes on a machine of either byte order.
    for (int k = 0; k < 16; ++k) hashes[i * 16 + k] = static_cast<unsigned char>(h[k / 8] >> (8 * (k % 8)));
  }
  Murmur128 m(0);
  m.Agrega(hashes, sizeof hashes);
  std::uint64_t h1, h2;
  m.Fin(h1, h2);
  // The first 4 bytes of the result, read lowest byte first, are the low 32 bits of h1, which the
  // cast keeps.
  EXPECT_EQ(static_cast<std::uint32_t>(h1), 0x6384BA69u);
}

TEST(DigestoTest, PiecesOfAnySizeHashAsTheWhole) {
  std::string datos;
  // As 37 is odd, the first 256 bytes are all different, so a piece lost, repeated or out of place
  // changes the data. At i = 7 the product 259 gives 3.
  for (int i = 0; i < 300; ++i) datos += static_cast<char>((i * 37) & 255);
  // The hash works on blocks of 16 bytes, so the lengths lie just below, at and just above one
  // block and around two; 300 is 18 blocks and a tail of 12.
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 33u, 300u}) {
    Murmur128 entero;
    entero.Agrega(datos.data(), n);
    std::uint64_t a1, a2;
    entero.Fin(a1, a2);
    // Pieces shorter than a block, equal to it and longer: bytes left over from one Agrega must be
    // joined to those of the next. A length of 33 in pieces of 7 goes as 7, 7, 7, 7 and 5.
    for (std::size_t trozo = 1; trozo <= 20; ++trozo) {
      Murmur128 m;
      // For n = 0 this loop makes no call, while the whole was given a call of length 0; the two
      // must agree, so an empty Agrega may change nothing.
      for (std::size_t i = 0; i < n; i += trozo) m.Agrega(datos.data() + i, std::min(trozo, n - i));
      std::uint64_t b1, b2;
      m.Fin(b1, b2);
      EXPECT_EQ(a1, b1) << n << " " << trozo;
      EXPECT_EQ(a2, b2) << n << " " << trozo;
    }
  }
}

TEST(DigestoTest, RowsAreAMultiset) {
  const Fila x = {V("1"), V("uno")}, y = {V("2"), kNulo}, z = {V(""), V("tres")};
  const Digesto xyz = DeFilas({x, y, z});
  EXPECT_EQ(xyz, DeFilas({z, x, y}));
  EXPECT_EQ(xyz.filas, 3);
  EXPECT_NE(xyz, DeFilas({x, y}));
  // Both sides have three rows and the same two distinct ones, so only how often each is repeated
  // can tell them apart.
  EXPECT_NE(DeFilas({x, x, y}), DeFilas({x, y, y}));
  const Digesto xx = DeFilas({x, x});
  const Digesto solo = DeFilas({x});
  // Two equal rows double each half of the digest. Joining row hashes by exclusive or would cancel
  // them to 0 and hide any row present an even number of times.
  EXPECT_EQ(xx.a, solo.a * 2);
  EXPECT_EQ(xx.b, solo.b * 2);
  EXPECT_EQ(DeFilas({}), Digesto{});
}

TEST(DigestoTest, DifferentRowsGiveDifferentDigests) {
  // Pairs of one row each that a careless encoding would confuse.
  const std::vector<std::pair<Fila, Fila>> casos = {
      {{kNulo}, {V("NULL")}},
      {{kNulo}, {V("")}},
      {{V("")}, {}},
      {{V("ab"), V("c")}, {V("a"), V("bc")}},
      {{V("a"), V("")}, {V("a")}},
      {{V("a"), kNulo}, {kNulo, V("a")}},
      {{V(std::string("a\0", 2))}, {V("a")}},
      {{V("\\0")}, {V(std::string(1, '\0'))}},
      {{V("A")}, {V("a")}},
      {{V("1")}, {V("1 ")}},
      {{kNulo, kNulo}, {kNulo}},
      {{V(std::string("x\x01\0\0\0\0\0\0\0\x01", 10))}, {V("x"), V("")}},
  };
  // Each side is a single row, so the count of rows cannot separate a pair; the hash must. For
  // {"ab", "c"} and {"a", "bc"} the joined bytes are "abc" both times, and only where each value
  // ends differs.
  for (const auto& [f, g] : casos) {
    EXPECT_NE(DeFilas({f}), DeFilas({g})) << f.size() << " / " << g.size();
  }
}

TEST(DigestoTest, ValuesInPiecesGiveTheSameDigest) {
  // The 7 bytes beyond 3 MiB leave a tail that fills no block of 16.
  std::string grande(3 * 1024 * 1024 + 7, 'x');
  // Other bytes are scattered among the x's, as pieces swapped within a run of equal bytes would
  // go unnoticed. The first ones are 0, 253 and 250.
  for (std::size_t i = 0; i < grande.size(); i += 4093) grande[i] = static_cast<char>(i & 255);
  const std::vector<Fila> filas = {{V("007"), V("12.50"), V("hola"), kNulo, V("2004-01-02 03:04:05")},
                                   {V("-0"), V("-0.0"), V(grande), V(""), V("20040102030405")}};
  // One form for each of the five positions in a row. A number or a date has to be put together
  // again before its form can be worked out: "12.50" sent byte by byte must still count as 12.5.
  const std::vector<FormaNormal> columnas = {FormaNormal::Entero, FormaNormal::Decimal, FormaNormal::Bytes,
                                             FormaNormal::Bytes, FormaNormal::MarcaTiempo};
  const Digesto entero = DeFilas(filas, columnas);
  // Small sizes cut the numbers and dates themselves; from 255 up only the large value is cut, at
  // 65536 into 49 pieces, the last of 7 bytes.
  for (std::size_t trozo : {1u, 2u, 3u, 7u, 16u, 255u, 256u, 257u, 65536u}) {
    EXPECT_EQ(DeFilas(filas, columnas, trozo), entero) << trozo;
  }
}

TEST(DigestoTest, TheTypesOfACreateTable) {
  // Capitals, attributes and most numbers in brackets do not change the form. One number after
  // float does: up to 24 it stays Flotante, from 25 it is Doble, while the pair in float(7,4)
  // leaves it Flotante. The type's word must match whole, as "integers" is Bytes and not Entero; a
  // type not recognised, or an empty one, is Bytes as well.
  const std::vector<std::pair<const char*, FormaNormal>> casos = {
      {"int(11)", FormaNormal::Entero},
      {"INT(10) unsigned", FormaNormal::Entero},
      {"tinyint(1)", FormaNormal::Entero},
      {"bigint(20) unsigned zerofill", FormaNormal::Entero},
      {"smallint", FormaNormal::Entero},
      {"mediumint(8)", FormaNormal::Entero},
      {"decimal(10,2)", FormaNormal::Decimal},
      {"numeric(5)", FormaNormal::Decimal},
      {"float", FormaNormal::Flotante},
      {"float(7,4)", FormaNormal::Flotante},
      {"float(24)", FormaNormal::Flotante},
      {"float(25)", FormaNormal::Doble},
      {"double(15,3)", FormaNormal::Doble},
      {"double precision", FormaNormal::Doble},
      {"real", FormaNormal::Doble},
      {"date", FormaNormal::Temporal},
      {"datetime", FormaNormal::Temporal},
      {"time", FormaNormal::Temporal},
      {"year(4)", FormaNormal::Temporal},
      {"timestamp(14)", FormaNormal::MarcaTiempo},
      {"TIMESTAMP", FormaNormal::MarcaTiempo},
      {"varchar(20) binary", FormaNormal::Bytes},
      {"char(3)", FormaNormal::Bytes},
      {"text", FormaNormal::Bytes},
      {"longblob", FormaNormal::Bytes},
      {"enum('a','b')", FormaNormal::Bytes},
      {"set('x','y')", FormaNormal::Bytes},
      {"bit(8)", FormaNormal::Bytes},
      {"tinytext", FormaNormal::Bytes},
      {"integers", FormaNormal::Bytes},
      {"", FormaNormal::Bytes},
  };
  for (const auto& [tipo, forma] : casos) EXPECT_EQ(FormaDeTipo(tipo), forma) << tipo;
}

// What the old server shows of a TIMESTAMP (its display width, odd ones as
// the next even one) and of a FLOAT (6 digits for a plain one); a timestamp's
// 14 digits cut to what each width shows.
TEST(DigestoTest, WhatTheOldServerShowsOfEachType) {
  // ancho is 0 for a type that is not a TIMESTAMP; flotante is true just for a float of single
  // precision declared without a width and decimals.
  struct Tipo {
    const char* definicion;
    int ancho;
    bool flotante;
  };
  // An odd width goes up to the next even one, 7 to 8 and 1 to 2; a width missing, 0 or above 14
  // counts as 14. float(25) is not a plain float because it is stored as a double.
  const Tipo tipos[] = {
      {"timestamp(14) NOT NULL", 14, false}, {"TIMESTAMP(8)", 8, false},  {"timestamp(7) NOT NULL", 8, false},
      {"timestamp(1)", 2, false},            {"timestamp", 14, false},    {"timestamp(0)", 14, false},
      {"timestamp(20)", 14, false},          {"datetime", 0, false},      {"float default NULL", 0, true},
      {"FLOAT", 0, true},                    {"float(24)", 0, true},      {"float(25)", 0, false},
      {"float(7,2) default NULL", 0, false}, {"float unsigned", 0, true}, {"double", 0, false},
  };
  for (const Tipo& t : tipos) {
    EXPECT_EQ(AnchoMarcaTiempo(t.definicion), t.ancho) << t.definicion;
    EXPECT_EQ(FlotanteSimple(t.definicion), t.flotante) << t.definicion;
  }
  struct Recorte {
    int ancho;
    const char* visto;
  };
  // What a width does not show becomes zeros. Width 12 drops only the century, so nothing is lost;
  // 10 loses the seconds; 8 and 6 both stop at the day, with four and two digits of the year; 4
  // keeps year and month, 2 the year alone.
  const Recorte recortes[] = {{14, "20040102030405"}, {12, "20040102030405"}, {10, "20040102030400"},
                              {8, "20040102000000"},  {6, "20040102000000"},  {4, "20040100000000"},
                              {2, "20040000000000"}};
  for (const Recorte& r : recortes) EXPECT_EQ(RecortaMarcaTiempo("20040102030405", r.ancho), r.visto) << r.ancho;
  EXPECT_EQ(RecortaMarcaTiempo("20040102030405.5", 8), "20040102030405.5") << "no 14 digits: as it is";
}

TEST(DigestoTest, NormalForms) {
  struct Caso {
    FormaNormal forma;
    const char* valor;
    const char* normal;  // nullptr: the form cannot read it
  };
  // Integers and decimals are worked on as text, so 18446744073709551615 passes whole. Flotante
  // keeps 6 significant digits and Doble 15. MarcaTiempo goes by the count of digits: 14 or 8
  // start with a four-digit year, 12, 10, 6, 4 or 2 with a two-digit one, where 70 is 1970 and 04
  // is 2004. Missing parts become zeros, 9901020304 giving 19990102030400, but all zeros stay the
  // zero date rather than the year 2000. A fraction is taken only after a full date and time, or
  // after a plain 0.
  const std::vector<Caso> casos = {
      {FormaNormal::Entero, "42", "42"},
      {FormaNormal::Entero, "0042", "42"},
      {FormaNormal::Entero, "+42", "42"},
      {FormaNormal::Entero, "-0", "0"},
      {FormaNormal::Entero, "-000", "0"},
      {FormaNormal::Entero, "-17", "-17"},
      {FormaNormal::Entero, "18446744073709551615", "18446744073709551615"},
      {FormaNormal::Entero, "", nullptr},
      {FormaNormal::Entero, "-", nullptr},
      {FormaNormal::Entero, "1.0", nullptr},
      {FormaNormal::Entero, " 1", nullptr},
      {FormaNormal::Entero, "0x10", nullptr},
      {FormaNormal::Decimal, "12.50", "12.5"},
      {FormaNormal::Decimal, "012.500", "12.5"},
      {FormaNormal::Decimal, "+12.00", "12"},
      {FormaNormal::Decimal, "-0.00", "0"},
      {FormaNormal::Decimal, ".5", "0.5"},
      {FormaNormal::Decimal, "-.5", "-0.5"},
      {FormaNormal::Decimal, "7.", "7"},
      {FormaNormal::Decimal, "100", "100"},
      {FormaNormal::Decimal, "1e3", nullptr},
      {FormaNormal::Decimal, ".", nullptr},
      {FormaNormal::Decimal, "1.2.3", nullptr},
      {FormaNormal::Flotante, "3.14", "3.14"},
      {FormaNormal::Flotante, "3.1400001", "3.14"},
      {FormaNormal::Flotante, "0.1234565", "0.123457"},
      {FormaNormal::Flotante, "1e+20", "1e+20"},
      {FormaNormal::Flotante, "100000000000000000000", "1e+20"},
      {FormaNormal::Flotante, "-0", "0"},
      {FormaNormal::Flotante, "+2.5", "2.5"},
      {FormaNormal::Flotante, "abc", nullptr},
      {FormaNormal::Flotante, "1,5", nullptr},
      {FormaNormal::Doble, "0.1", "0.1"},
      {FormaNormal::Doble, "0.10000000000000001", "0.1"},
      {FormaNormal::Doble, "3.141592653589793", "3.14159265358979"},
      {FormaNormal::Doble, "1e300", "1e+300"},
      {FormaNormal::Doble, "1.5x", nullptr},
      {FormaNormal::Temporal, "2004-01-02", "20040102"},
      {FormaNormal::Temporal, "2004-01-02 03:04:05", "20040102030405"},
      {FormaNormal::Temporal, "-838:59:59", "-8385959"},
      {FormaNormal::Temporal, "12:00:00", "120000"},
      {FormaNormal::Temporal, "2004", "2004"},
      {FormaNormal::Temporal, "0000-00-00", "00000000"},
      {FormaNormal::Temporal, "2004-01-0x", nullptr},
      {FormaNormal::Temporal, "", nullptr},
      {FormaNormal::MarcaTiempo, "20040102030405", "20040102030405"},
      {FormaNormal::MarcaTiempo, "2004-01-02 03:04:05", "20040102030405"},
      {FormaNormal::MarcaTiempo, "040102030405", "20040102030405"},
      {FormaNormal::MarcaTiempo, "9901020304", "19990102030400"},
      {FormaNormal::MarcaTiempo, "20040102", "20040102000000"},
      {FormaNormal::MarcaTiempo, "040102", "20040102000000"},
      {FormaNormal::MarcaTiempo, "0401", "20040100000000"},
      {FormaNormal::MarcaTiempo, "70", "19700000000000"},
      {FormaNormal::MarcaTiempo, "000000", "00000000000000"},
      {FormaNormal::MarcaTiempo, "0000-00-00 00:00:00", "00000000000000"},
      {FormaNormal::MarcaTiempo, "2004010203040", nullptr},
      {FormaNormal::MarcaTiempo, "-20040102030405", nullptr},
      // `c`+0: the number 0, and a newer server's fraction of zeros
      {FormaNormal::MarcaTiempo, "0", "00000000000000"},
      {FormaNormal::MarcaTiempo, "20040102030405.000000", "20040102030405"},
      {FormaNormal::MarcaTiempo, "0.000000", "00000000000000"},
      {FormaNormal::MarcaTiempo, "2004-01-02 03:04:05.250000", "20040102030405.25"},
      {FormaNormal::MarcaTiempo, "20040102030405.", nullptr},
      {FormaNormal::MarcaTiempo, "040102.5", nullptr},
      {FormaNormal::Bytes, "  x\\", "  x\\"},
  };
  for (const Caso& c : casos) {
    std::string s;
    const bool ok = NormalizaValor(c.forma, c.valor, std::strlen(c.valor), s);
    EXPECT_EQ(ok, c.normal != nullptr) << c.valor;
    // Both conditions are needed: if a value expected to be refused were read, comparing s with a
    // null pointer would crash instead of reporting the failure.
    if (ok && c.normal != nullptr) {
      EXPECT_EQ(s, c.normal) << c.valor;
    }
  }
}

TEST(DigestoTest, OneValueInTheTwoServersTextsIsEqualAndAnotherNot) {
  struct Caso {
    FormaNormal forma;
    const char* viejo;
    const char* nuevo;
    bool iguales;
  };
  // The pairs marked equal meet in one normal form: 1.10000002384186 is 1.1 at 6 digits, and the
  // long text of 0.1 is 0.1 at 15. Under Bytes nothing is adjusted, so "12.50" and "12.5" stay
  // different.
  const std::vector<Caso> casos = {
      {FormaNormal::MarcaTiempo, "20040102030405", "2004-01-02 03:04:05", true},
      {FormaNormal::MarcaTiempo, "20040102030405", "2004-01-02 03:04:06", false},
      {FormaNormal::Decimal, "12345.60", "12345.6", true},
      {FormaNormal::Decimal, "12345.6", "9999.9", false},  // clipped to the declared width
      {FormaNormal::Entero, "00042", "42", true},
      {FormaNormal::Doble, "0.1", "0.1000000000000000055511151231257827", true},
      {FormaNormal::Flotante, "1.1", "1.10000002384186", true},
      {FormaNormal::Flotante, "1.1", "1.2", false},
      // A value the form cannot read is its bytes: never equal to one it can.
      {FormaNormal::Entero, "abc", "0", false},
      {FormaNormal::Entero, "abc", "abc", true},
      {FormaNormal::Bytes, "Ni\xf1o", "Ni\xc3\xb1o", false},  // latin1 against utf8
      {FormaNormal::Bytes, "12.50", "12.5", false},
  };
  for (const Caso& c : casos) {
    const Digesto a = DeFilas({{V(c.viejo)}}, {c.forma});
    const Digesto b = DeFilas({{V(c.nuevo)}}, {c.forma});
    // Comparing the outcome of == with iguales lets one check cover both the pairs that must match
    // and those that must not.
    EXPECT_EQ(a == b, c.iguales) << c.viejo << " / " << c.nuevo;
  }
  // A long value of a number's column is its bytes, whatever its pieces.
  const std::string largo(DigestoTabla::kLargoNormal + 10, '1');
  // Past kLargoNormal the column's form no longer matters: Entero has to give the very digest that
  // Bytes gives.
  EXPECT_EQ(DeFilas({{V(largo)}}, {FormaNormal::Entero}), DeFilas({{V(largo)}}, {FormaNormal::Bytes}));
  // In pieces of 5 the limit is crossed partway through the value, so what came before must still
  // count, in its place.
  EXPECT_EQ(DeFilas({{V(largo)}}, {FormaNormal::Entero}, 5), DeFilas({{V(largo)}}, {FormaNormal::Entero}));
}

TEST(DigestoTest, TheTextReadsBack) {
  Digesto d;
  d.a = 0x0123456789abcdefULL;
  d.b = 0xfedcba9876543210ULL;
  // The first 16 digits are a and the last 16 are b, in small letters; a keeps its leading zero,
  // so the text is 32 characters long for any digest.
  EXPECT_EQ(TextoDigesto(d), L"0123456789abcdeffedcba9876543210");
  EXPECT_EQ(TextoDigesto(Digesto{}), std::wstring(32, L'0'));
  Digesto e;
  // Capitals are read too, though TextoDigesto writes small letters.
  ASSERT_TRUE(LeeDigesto(L"0123456789ABCDEFfedcba9876543210", e));
  EXPECT_EQ(e.a, d.a);
  EXPECT_EQ(e.b, d.b);
  // Refused in turn: no text, 31 digits, 33 digits, then two texts of the right length, one with a
  // letter that is no hex digit and one with a leading blank, which a lenient number parser would
  // skip.
  for (const wchar_t* malo : {L"", L"0123456789abcdeffedcba987654321", L"0123456789abcdeffedcba98765432100",
                              L"0123456789abcdefgedcba9876543210", L" 123456789abcdeffedcba9876543210"}) {
    Digesto f;
    // The 7 is there to be found again: a refused text must leave the caller's digest as it was,
    // even when its first digits were good.
    f.a = 7;
    EXPECT_FALSE(LeeDigesto(malo, f)) << malo;
    EXPECT_EQ(f.a, 7u);
  }
}

}  // namespace
}  // namespace calverin
