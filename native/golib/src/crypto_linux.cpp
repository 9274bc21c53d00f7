#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder of this library, fixed at load time: dladdr may name it relative to the working directory of
// that moment, which the program can change later.
char libraryDir[PATH_MAX];

__attribute__((constructor)) void findLibraryDir()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&findLibraryDir), &info) == 0 || info.dli_fname == nullptr)
        return;
    char* real = realpath(info.dli_fname, nullptr);
    if (real == nullptr)
        return;
    if (char* slash = std::strrchr(real, '/'); slash != nullptr && std::strlen(real) < sizeof libraryDir) {
        *slash = '\0';
        std::strcpy(libraryDir, real[0] != '\0' ? real : "/");
    }
    std::free(real);
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

enum class ReadResult { ok, missing, failed };

ReadResult readKey(const std::string& path, unsigned char* key, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::missing;
        error = "cannot open the key file " + path + ": " + std::strerror(errno);
        return ReadResult::failed;
    }
    struct stat st { };
    std::size_t got = 0;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(keyMaterialSize);
    while (ok && got < keyMaterialSize) {
        const ssize_t n = ::read(fd, key + got, keyMaterialSize - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            got += std::size_t(n);
    }
    ::close(fd);
    if (!ok) {
        wipe(key, keyMaterialSize);
        error = "the key file " + path + " is damaged";
        return ReadResult::failed;
    }
    return ReadResult::ok;
}

} // namespace

bool randomBytes(unsigned char* out, std::size_t size)
{
    return RAND_bytes(out, int(size)) == 1;
}

bool aesCbcEncrypt(const unsigned char* key, const unsigned char* iv, std::string_view plain, Bytes& out)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr)
        return false;
    out.resize(plain.size() + 16);
    int n1 = 0, n2 = 0;
    const bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1
        && EVP_EncryptUpdate(
               ctx, out.data(), &n1, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(ok ? std::size_t(n1 + n2) : 0);
    return ok;
}

bool aesCbcDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* data,
    std::size_t size, std::string& out)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr)
        return false;
    out.resize(size + 16);
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    int n1 = 0, n2 = 0;
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1
        && EVP_DecryptUpdate(ctx, buffer, &n1, data, int(size)) == 1
        && EVP_DecryptFinal_ex(ctx, buffer + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        wipe(out.data(), out.size());
    out.resize(ok ? std::size_t(n1 + n2) : 0);
    return ok;
}

bool hmacSha256(const unsigned char* key, const unsigned char* data, std::size_t size, unsigned char* tag)
{
    unsigned int length = 0;
    return HMAC(EVP_sha256(), key, int(macKeySize), data, size, tag, &length) != nullptr && length == tagSize;
}

bool equalConstantTime(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    return CRYPTO_memcmp(a, b, size) == 0;
}

void wipe(void* data, std::size_t size)
{
    OPENSSL_cleanse(data, size);
}

bool loadKeyFile(bool create, unsigned char* key, std::string& error)
{
    if (libraryDir[0] == '\0') {
        error = "cannot find the folder of the library";
        return false;
    }
    const std::string dir = libraryDir;
    const std::string path = dir + "/" + keyFileName;
    // Two rounds: when another process creates the key first, its key is read in the second.
    for (int round = 0; round < 2; ++round) {
        const ReadResult read = readKey(path, key, error);
        if (read != ReadResult::missing)
            return read == ReadResult::ok;
        if (!create) {
            error = "no key file " + path;
            return false;
        }
        // Written in full under a temporary name, then linked in place: link() never replaces an existing
        // file, so concurrent first uses end with one key and nobody reads a half-written file.
        std::string temp = dir + "/.golib.key.XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            error = "cannot create a key file in " + dir + ": " + std::strerror(errno);
            return false;
        }
        const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && randomBytes(key, keyMaterialSize)
            && writeAll(fd, key, keyMaterialSize) && ::fsync(fd) == 0;
        wipe(key, keyMaterialSize);
        if (::close(fd) != 0 || !written) {
            ::unlink(temp.c_str());
            error = "cannot write the key file " + path;
            return false;
        }
        const int linked = ::link(temp.c_str(), path.c_str());
        const int linkError = errno;
        ::unlink(temp.c_str());
        if (linked != 0 && linkError != EEXIST) {
            error = "cannot create the key file " + path + ": " + std::strerror(linkError);
            return false;
        }
        if (linked == 0) {
            if (const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
                ::fsync(dirFd);
                ::close(dirFd);
            }
        }
    }
    error = "cannot read the key file " + path;
    return false;
}
