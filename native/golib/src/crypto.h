#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The platform's cryptography (OpenSSL libcrypto on Linux, opened at first use; BCrypt/CNG on Windows) and key file, behind
// the few calls the cipher text format needs.

using Bytes = std::vector<unsigned char>;

inline constexpr std::size_t aesKeySize = 32;
inline constexpr std::size_t macKeySize = 32;
inline constexpr std::size_t keyMaterialSize = aesKeySize + macKeySize;
inline constexpr std::size_t ivSize = 16;
inline constexpr std::size_t tagSize = 32;

bool randomBytes(unsigned char* out, std::size_t size);

// AES-256-CBC with PKCS#7 padding.
bool aesCbcEncrypt(const unsigned char* key, const unsigned char* iv, std::string_view plain, Bytes& out);
bool aesCbcDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* data,
    std::size_t size, std::string& out);

bool hmacSha256(const unsigned char* key, const unsigned char* data, std::size_t size, unsigned char* tag);

bool equalConstantTime(const unsigned char* a, const unsigned char* b, std::size_t size);

void wipe(void* data, std::size_t size);

// Reads the key file beside the library into key (keyMaterialSize bytes); when it does not exist and
// create is set, makes a new random key and stores it so that concurrent first uses agree on one key.
// On failure returns false with a reason that holds no secret.
bool loadKeyFile(bool create, unsigned char* key, std::string& error);

inline constexpr const char* keyFileName = "golib.key";
