// SHA-1 (FIPS 180-4) of a byte string, for the server's password hash: the
// servers from 4.1 on keep a password as SHA1(SHA1(its bytes)).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace calverin {

using DigestoSha1 = std::array<std::uint8_t, 20>;

// The digest of the bytes. What it copies of them on the way (the message
// blocks) is wiped before it returns: the bytes may be a password.
DigestoSha1 Sha1(const std::string& bytes);

}  // namespace calverin
