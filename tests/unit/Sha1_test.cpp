// SHA-1 against the FIPS 180 examples and the lengths where the padding
// changes blocks.
#include <gtest/gtest.h>

#include <string>

#include "system/Sha1.h"

namespace calverin {
namespace {

std::string Hex(const DigestoSha1& d) {
  static const char* kHex = "0123456789abcdef";
  std::string r;
  for (std::uint8_t b : d) {
    r += kHex[b >> 4];
    r += kHex[b & 0x0F];
  }
  return r;
}

// Bytes 0, 7, 14, ... (modulo 256): no two lengths share a prefix digest.
std::string Serie(std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r += static_cast<char>((i * 7) & 0xFF);
  return r;
}

TEST(Sha1, GivesTheKnownDigests) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    const char* digesto;
  };
  const Caso casos[] = {
      // FIPS 180-2, appendix A (and the empty message of its examples).
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Around the block's end: the length still fits after the 0x80 byte
      // (55), it needs a block of its own (56, 63), a full block (64), and the
      // same after a first block (119, 120). Digests from Python's hashlib.
      {"55 bytes", Serie(55), "aecd1643c9903b9bae8cb94f53c50f8a4e18605b"},
      {"56 bytes", Serie(56), "f5d65c621c02cc8e785159feff8088e3072da1bc"},
      {"63 bytes", Serie(63), "4952f0fe097e4d6410ae9eab4855aa836caf3bff"},
      {"64 bytes", Serie(64), "1e17ae1fc093e5daca033553c97a5192ca164486"},
      {"119 bytes", Serie(119), "b4a4e69060d0b1e7e8ebbf7041a4211c63438b57"},
      {"120 bytes", Serie(120), "b651390c2996406336a3f6647e4b590c18cdd6f8"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Hex(Sha1(c.bytes)), c.digesto);
  }
}

}  // namespace
}  // namespace calverin
