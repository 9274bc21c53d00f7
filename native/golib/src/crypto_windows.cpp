#include "crypto.h"

#include <windows.h>

#include <bcrypt.h>
#include <dpapi.h>
#include <sddl.h>

#include <string>

namespace {

std::wstring libraryDir()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&libraryDir), &module))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int n
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string systemError(DWORD code)
{
    return "system error " + std::to_string(code);
}

// A security descriptor that lets only the current user at the file.
struct OwnerOnly {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ~OwnerOnly()
    {
        if (descriptor != nullptr)
            LocalFree(descriptor);
    }
    bool make()
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::string buffer(size, '\0');
        LPWSTR sid = nullptr;
        const bool gotSid = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
            && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid);
        CloseHandle(token);
        if (!gotSid)
            return false;
        const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + sid + L")";
        LocalFree(sid);
        return ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
    }
};

enum class ReadResult { ok, missing, failed };

ReadResult readKey(const std::wstring& path, unsigned char* key, std::string& error)
{
    // The link itself is opened, not what it points to, and only a plain file on disk is read. A sharing
    // violation passes: another first use may be moving its new key in place (or a scanner looking at it).
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        code = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (code != ERROR_SHARING_VIOLATION)
            break;
        Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (code == ERROR_FILE_NOT_FOUND)
            return ReadResult::missing;
        error = "cannot open the key file " + utf8(path) + ": " + systemError(code);
        return ReadResult::failed;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(file);
        error = "the key file " + utf8(path) + " is not a regular file";
        return ReadResult::failed;
    }
    std::string blob(64 * 1024, '\0');
    DWORD got = 0;
    const bool read = ReadFile(file, blob.data(), DWORD(blob.size()), &got, nullptr);
    CloseHandle(file);
    DATA_BLOB in { got, reinterpret_cast<BYTE*>(blob.data()) };
    DATA_BLOB out {};
    if (!read || got == 0 || got == blob.size()
        || !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        error = "the key file " + utf8(path) + " is damaged or belongs to another user";
        return ReadResult::failed;
    }
    const bool ok = out.cbData == keyMaterialSize;
    if (ok)
        memcpy(key, out.pbData, keyMaterialSize);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    if (!ok) {
        error = "the key file " + utf8(path) + " is damaged";
        return ReadResult::failed;
    }
    return ReadResult::ok;
}

// Writes a new DPAPI-protected key under a temporary name; the caller moves it in place.
bool writeNewKey(const std::wstring& temp, std::string& error)
{
    unsigned char key[keyMaterialSize];
    if (!randomBytes(key, sizeof key)) {
        error = "no random numbers";
        return false;
    }
    DATA_BLOB in { DWORD(sizeof key), key };
    DATA_BLOB blob {};
    const bool sealed
        = CryptProtectData(&in, L"golib", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob);
    wipe(key, sizeof key);
    if (!sealed) {
        error = "cannot protect the key: " + systemError(GetLastError());
        return false;
    }
    OwnerOnly rights;
    if (!rights.make()) {
        LocalFree(blob.pbData);
        error = "cannot set the key file's rights: " + systemError(GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES attributes { sizeof attributes, rights.descriptor, FALSE };
    const HANDLE file = CreateFileW(
        temp.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LocalFree(blob.pbData);
        error = "cannot create the key file " + utf8(temp) + ": " + systemError(GetLastError());
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, blob.pbData, blob.cbData, &written, nullptr) && written == blob.cbData
        && FlushFileBuffers(file);
    CloseHandle(file);
    LocalFree(blob.pbData);
    if (!ok) {
        DeleteFileW(temp.c_str());
        error = "cannot write the key file " + utf8(temp);
    }
    return ok;
}

} // namespace

bool randomBytes(unsigned char* out, std::size_t size)
{
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, ULONG(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

namespace {

struct AesKey {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
    ~AesKey()
    {
        if (key != nullptr)
            BCryptDestroyKey(key);
        if (algorithm != nullptr)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    bool open(const unsigned char* secret)
    {
        return BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0))
            && BCRYPT_SUCCESS(BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                sizeof(BCRYPT_CHAIN_MODE_CBC), 0))
            && BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(
                algorithm, &key, nullptr, 0, const_cast<PUCHAR>(secret), ULONG(aesKeySize), 0));
    }
};

} // namespace

bool aesCbcEncrypt(const unsigned char* key, const unsigned char* iv, std::string_view plain, Bytes& out)
{
    AesKey aes;
    if (!aes.open(key))
        return false;
    // BCrypt updates the IV in place.
    unsigned char chain[ivSize];
    memcpy(chain, iv, ivSize);
    unsigned char empty = 0;
    auto* input = plain.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(plain.data()));
    out.resize(plain.size() + 16);
    ULONG n = 0;
    const bool ok = BCRYPT_SUCCESS(BCryptEncrypt(aes.key, input, ULONG(plain.size()), nullptr, chain, ivSize,
        out.data(), ULONG(out.size()), &n, BCRYPT_BLOCK_PADDING));
    out.resize(ok ? n : 0);
    return ok;
}

bool aesCbcDecrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* data,
    std::size_t size, std::string& out)
{
    AesKey aes;
    if (!aes.open(key))
        return false;
    unsigned char chain[ivSize];
    memcpy(chain, iv, ivSize);
    out.resize(size);
    ULONG n = 0;
    const bool ok = BCRYPT_SUCCESS(BCryptDecrypt(aes.key, const_cast<PUCHAR>(data), ULONG(size), nullptr,
        chain, ivSize, reinterpret_cast<PUCHAR>(out.data()), ULONG(out.size()), &n, BCRYPT_BLOCK_PADDING));
    if (!ok)
        wipe(out.data(), out.size());
    out.resize(ok ? n : 0);
    return ok;
}

bool hmacSha256(const unsigned char* key, const unsigned char* data, std::size_t size, unsigned char* tag)
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(
            &algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    const bool ok = BCRYPT_SUCCESS(BCryptCreateHash(
                        algorithm, &hash, nullptr, 0, const_cast<PUCHAR>(key), ULONG(macKeySize), 0))
        && BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(data), ULONG(size), 0))
        && BCRYPT_SUCCESS(BCryptFinishHash(hash, tag, ULONG(tagSize), 0));
    if (hash != nullptr)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok;
}

bool equalConstantTime(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    // volatile keeps the compiler from stopping at the first difference.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < size; ++i)
        diff = static_cast<unsigned char>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

void wipe(void* data, std::size_t size)
{
    SecureZeroMemory(data, size);
}

bool loadKeyFile(bool create, unsigned char* key, std::string& error)
{
    const std::wstring dir = libraryDir();
    if (dir.empty()) {
        error = "cannot find the folder of the library";
        return false;
    }
    const std::wstring path = dir + L"\\golib.key";
    // Two rounds: when another process creates the key first, its key is read in the second.
    for (int round = 0; round < 2; ++round) {
        const ReadResult read = readKey(path, key, error);
        if (read != ReadResult::missing)
            return read == ReadResult::ok;
        if (!create) {
            error = "no key file " + utf8(path);
            return false;
        }
        // Written in full under a temporary name, then moved in place without replacing: concurrent first
        // uses end with one key and nobody reads a half-written file.
        const std::wstring temp = path + L"." + std::to_wstring(GetCurrentProcessId()) + L"."
            + std::to_wstring(GetCurrentThreadId()) + L".tmp";
        DeleteFileW(temp.c_str()); // left over by a crashed earlier process of the same ids
        if (!writeNewKey(temp, error))
            return false;
        if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            const DWORD code = GetLastError();
            DeleteFileW(temp.c_str());
            if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
                error = "cannot create the key file " + utf8(path) + ": " + systemError(code);
                return false;
            }
        }
    }
    error = "cannot read the key file " + utf8(path);
    return false;
}
