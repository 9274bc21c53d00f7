#pragma once

#include <optional>
#include <string>
#include <string_view>

// The password cipher text: base64 of version byte, IV, AES-256-CBC cipher text and an HMAC-SHA256 tag
// over all three (encrypt-then-MAC), so a changed text or another key is refused instead of decrypted.

std::optional<std::string> encryptText(std::string_view plain, std::string& error);
std::optional<std::string> decryptText(std::string_view cipher, std::string& error);

std::string base64Encode(const unsigned char* data, std::size_t size);
std::optional<std::string> base64Decode(std::string_view text);
