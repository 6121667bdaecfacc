#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace kwsdk {

using Sha256Digest = std::array<uint8_t, 32>;

// Incremental SHA-256 over OpenSSL's EVP interface (hardware accelerated
// where the CPU offers it).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t size);
    Sha256Digest finish();

private:
    evp_md_ctx_st* m_context;
};

std::string toHex(const uint8_t* data, size_t size);
inline std::string toHex(const Sha256Digest& digest) { return toHex(digest.data(), digest.size()); }
// Lower- or upper-case hexadecimal digits, even count; false on anything else.
bool fromHex(const std::string& text, std::string& bytes);

} // namespace kwsdk
