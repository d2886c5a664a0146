#include "system/Sha1.h"

#include <cstddef>

#include "system/Cadenas.h"

namespace calverin {

namespace {

std::uint32_t Rota(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One 64-byte block into the state h.
void Bloque(std::array<std::uint32_t, 5>& h, const std::uint8_t* bloque, std::array<std::uint32_t, 80>& w) {
  for (int t = 0; t < 16; ++t) {
    w[t] = static_cast<std::uint32_t>(bloque[4 * t]) << 24 | static_cast<std::uint32_t>(bloque[4 * t + 1]) << 16 |
           static_cast<std::uint32_t>(bloque[4 * t + 2]) << 8 | static_cast<std::uint32_t>(bloque[4 * t + 3]);
  }
  for (int t = 16; t < 80; ++t) w[t] = Rota(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f;
    std::uint32_t k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t temp = Rota(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = Rota(b, 30);
    b = a;
    a = temp;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

DigestoSha1 Sha1(const std::string& bytes) {
  std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::array<std::uint32_t, 80> w{};
  std::array<std::uint8_t, 128> cola{};  // the last one or two blocks, padded
  const std::size_t n = bytes.size();
  const auto* datos = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t i = 0;
  for (; n - i >= 64; i += 64) Bloque(h, datos + i, w);
  const std::size_t resto = n - i;
  for (std::size_t j = 0; j < resto; ++j) cola[j] = datos[i + j];
  cola[resto] = 0x80;
  // The length in bits, big-endian, in the last 8 bytes of the last block.
  const std::size_t largo = resto + 1 + 8 <= 64 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
  for (int j = 0; j < 8; ++j) cola[largo - 1 - j] = static_cast<std::uint8_t>(bits >> (8 * j));
  for (std::size_t j = 0; j < largo; j += 64) Bloque(h, cola.data() + j, w);
  DigestoSha1 r;
  for (int j = 0; j < 20; ++j) r[j] = static_cast<std::uint8_t>(h[j / 4] >> (24 - 8 * (j % 4)));
  BorraSecreto(cola.data(), sizeof cola);
  BorraSecreto(w.data(), sizeof w);
  BorraSecreto(h.data(), sizeof h);
  return r;
}

}  // namespace calverin
