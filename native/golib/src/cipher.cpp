#include "cipher.h"

#include "crypto.h"
#include "utf8.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

constexpr unsigned char formatVersion = 1;
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The key is read once per process and kept; a failed read is retried at the next call.
struct KeyCache {
    std::mutex mutex;
    bool loaded = false;
    unsigned char key[keyMaterialSize] = {};
};

KeyCache& keyCache()
{
    static KeyCache cache;
    return cache;
}

bool getKey(bool create, unsigned char* key, std::string& error)
{
    KeyCache& cache = keyCache();
    std::lock_guard lock(cache.mutex);
    if (!cache.loaded) {
        if (!loadKeyFile(create, cache.key, error))
            return false;
        cache.loaded = true;
    }
    std::memcpy(key, cache.key, keyMaterialSize);
    return true;
}

// Wipes the key copy of one call however the call ends.
struct KeyCopy {
    unsigned char bytes[keyMaterialSize];
    ~KeyCopy() { wipe(bytes, sizeof bytes); }
    const unsigned char* aes() const { return bytes; }
    const unsigned char* mac() const { return bytes + aesKeySize; }
};

int decodeChar(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64Encode(const unsigned char* data, std::size_t size)
{
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t n = size - i < 3 ? size - i : 3;
        std::uint32_t v = std::uint32_t(data[i]) << 16;
        if (n > 1)
            v |= std::uint32_t(data[i + 1]) << 8;
        if (n > 2)
            v |= data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += n > 1 ? alphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? alphabet[v & 63] : '=';
    }
    return out;
}

// Only the canonical form is accepted, so every changed character changes the decoded bytes.
std::optional<std::string> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4 - pad; ++k) {
            const int d = decodeChar(text[i + k]);
            if (d < 0)
                return std::nullopt;
            v = (v << 6) | std::uint32_t(d);
        }
        v <<= 6 * pad;
        if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF)))
            return std::nullopt;
        out += char((v >> 16) & 0xFF);
        if (pad < 2)
            out += char((v >> 8) & 0xFF);
        if (pad < 1)
            out += char(v & 0xFF);
    }
    return out;
}

std::optional<std::string> encryptText(std::string_view plain, std::string& error)
{
    if (!isValidUtf8(plain)) {
        error = "the password is not valid UTF-8";
        return std::nullopt;
    }
    KeyCopy key;
    if (!getKey(true, key.bytes, error))
        return std::nullopt;

    Bytes message(1 + ivSize);
    message[0] = formatVersion;
    if (!randomBytes(message.data() + 1, ivSize)) {
        error = "no random numbers";
        return std::nullopt;
    }
    Bytes body;
    if (!aesCbcEncrypt(key.aes(), message.data() + 1, plain, body)) {
        error = "encryption failed";
        return std::nullopt;
    }
    message.insert(message.end(), body.begin(), body.end());
    unsigned char tag[tagSize];
    if (!hmacSha256(key.mac(), message.data(), message.size(), tag)) {
        error = "encryption failed";
        return std::nullopt;
    }
    message.insert(message.end(), tag, tag + tagSize);
    return base64Encode(message.data(), message.size());
}

std::optional<std::string> decryptText(std::string_view cipher, std::string& error)
{
    const auto decoded = base64Decode(cipher);
    constexpr std::size_t blockSize = 16;
    if (!decoded || decoded->size() < 1 + ivSize + blockSize + tagSize
        || (decoded->size() - 1 - ivSize - tagSize) % blockSize != 0
        || (*decoded)[0] != char(formatVersion)) {
        error = "not a cipher text of this program";
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(decoded->data());
    const std::size_t signedSize = decoded->size() - tagSize;

    KeyCopy key;
    if (!getKey(false, key.bytes, error))
        return std::nullopt;
    unsigned char tag[tagSize];
    if (!hmacSha256(key.mac(), data, signedSize, tag)
        || !equalConstantTime(tag, data + signedSize, tagSize)) {
        error = "the cipher text is damaged or was made with another key";
        return std::nullopt;
    }
    std::string plain;
    if (!aesCbcDecrypt(key.aes(), data + 1, data + 1 + ivSize, signedSize - 1 - ivSize, plain)) {
        error = "the cipher text is damaged or was made with another key";
        return std::nullopt;
    }
    return plain;
}
