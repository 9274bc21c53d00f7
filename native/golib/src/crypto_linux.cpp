#include "crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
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
    // Never through a link, and never waiting: a FIFO or device under the key's name would otherwise
    // block here for ever, with the key lock held by the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::missing;
        error = errno == ELOOP ? "the key file " + path + " is a symbolic link"
                               : "cannot open the key file " + path + ": " + std::strerror(errno);
        return ReadResult::failed;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "the key file " + path + " is not a regular file";
        return ReadResult::failed;
    }
    // A key others can read is narrowed to its owner; when that is not allowed (another user's file),
    // it is not used.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        const int code = errno;
        ::close(fd);
        error = "the key file " + path
            + " is open to other users and its rights cannot be narrowed: " + std::strerror(code);
        return ReadResult::failed;
    }
    std::size_t got = 0;
    bool ok = st.st_size == off_t(keyMaterialSize);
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

// libcrypto is opened at the first cryptographic call, not with this library: most uses of the library
// (the card list, address ranges) never need it, and loading it costs more than they do.
struct Crypto {
    decltype(&RAND_bytes) randBytes = nullptr;
    decltype(&EVP_CIPHER_CTX_new) ctxNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) ctxFree = nullptr;
    decltype(&EVP_aes_256_cbc) aes256Cbc = nullptr;
    decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&EVP_DecryptFinal_ex) decryptFinal = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&HMAC) hmac = nullptr;
    bool ok = false;
};

#define GOLIB_STR2(x) #x
#define GOLIB_STR(x) GOLIB_STR2(x)

const Crypto& crypto()
{
    static const Crypto loaded = []() {
        Crypto c;
        void* handle = ::dlopen("libcrypto.so." GOLIB_STR(OPENSSL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return c;
        bool all = true;
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
            all = all && fn != nullptr;
        };
        bind(c.randBytes, "RAND_bytes");
        bind(c.ctxNew, "EVP_CIPHER_CTX_new");
        bind(c.ctxFree, "EVP_CIPHER_CTX_free");
        bind(c.aes256Cbc, "EVP_aes_256_cbc");
        bind(c.encryptInit, "EVP_EncryptInit_ex");
        bind(c.encryptUpdate, "EVP_EncryptUpdate");
        bind(c.encryptFinal, "EVP_EncryptFinal_ex");
        bind(c.decryptInit, "EVP_DecryptInit_ex");
        bind(c.decryptUpdate, "EVP_DecryptUpdate");
        bind(c.decryptFinal, "EVP_DecryptFinal_ex");
        bind(c.sha256, "EVP_sha256");
        bind(c.hmac, "HMAC");
        // Kept open for the life of the process, like the library itself.
        c.ok = all;
        return c;
    }();
    return loaded;
}

} // namespace

bool randomBytes(unsigned char* out, std::size_t size)
{
    const Crypto& c = crypto();
    return c.ok && c.randBytes(out, int(size)) == 1;
}

bool aesCbcEncrypt(const unsigned char* key, const unsigned char* iv, std::string_view plain, Bytes& out)
{
    const Crypto& c = crypto();
    EVP_CIPHER_CTX* ctx = c.ok ? c.ctxNew() : nullptr;
    if (ctx == nullptr)
        return false;
    out.resize(plain.size() + 16);
    int n1 = 0, n2 = 0;
    const bool ok = c.encryptInit(ctx, c.aes256Cbc(), nullptr, key, iv) == 1
        && c.encryptUpdate(
               ctx, out.data(), &n1, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()))
            == 1
        && c.encryptFinal(ctx, out.data() + n1, &n2) == 1;
    c.ctxFree(ctx);
    out.resize(ok ? std::size_t(n1 + n2) : 0);
    return ok;
}

bool aesCbcDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* data,
    std::size_t size, std::string& out)
{
    const Crypto& c = crypto();
    EVP_CIPHER_CTX* ctx = c.ok ? c.ctxNew() : nullptr;
    if (ctx == nullptr)
        return false;
    out.resize(size + 16);
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    int n1 = 0, n2 = 0;
    const bool ok = c.decryptInit(ctx, c.aes256Cbc(), nullptr, key, iv) == 1
        && c.decryptUpdate(ctx, buffer, &n1, data, int(size)) == 1
        && c.decryptFinal(ctx, buffer + n1, &n2) == 1;
    c.ctxFree(ctx);
    if (!ok)
        wipe(out.data(), out.size());
    out.resize(ok ? std::size_t(n1 + n2) : 0);
    return ok;
}

bool hmacSha256(const unsigned char* key, const unsigned char* data, std::size_t size, unsigned char* tag)
{
    const Crypto& c = crypto();
    unsigned int length = 0;
    return c.ok && c.hmac(c.sha256(), key, int(macKeySize), data, size, tag, &length) != nullptr
        && length == tagSize;
}

bool equalConstantTime(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    // Every byte is looked at, whatever differs first.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return static_cast<volatile unsigned char&>(difference) == 0;
}

void wipe(void* data, std::size_t size)
{
    ::explicit_bzero(data, size);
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
