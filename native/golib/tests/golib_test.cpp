// Tests of the native network library, the same program on Linux and on Windows (where no test framework
// is at hand). The library is loaded as the program loads it, from a copy in a temporary folder, so the key
// file it makes beside itself stays there.

#include "cardtext.h"
#include "golib.h"
#include "testsecrets.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>
#include <dpapi.h>
#else
#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

int passed = 0;
int failed = 0;

// Prints the condition and the case, never a value of the cipher tests.
bool check(bool ok, const char* condition, const std::string& context, int line)
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf(
            "FAIL line %d: %s%s%s\n", line, condition, context.empty() ? "" : " -- ", context.c_str());
    }
    return ok;
}

#define CHECK(condition) check(bool(condition), #condition, std::string(), __LINE__)
#define CHECK_IN(condition, context) check(bool(condition), #condition, context, __LINE__)

// ---- loading the library ----

struct Library {
    GetNetCardInfoFn getNetCardInfo = nullptr;
    MakeIpTableFn makeIpTable = nullptr;
    IpCompareFn ipCompare = nullptr;
    AesEncryptCBCFn encrypt = nullptr;
    AesDecryptCBCFn decrypt = nullptr;

    // Modules are kept loaded: a library with thread-local results is not unloaded before its threads end.
    bool open(const fs::path& path)
    {
#ifdef _WIN32
        HMODULE handle = LoadLibraryW(path.wstring().c_str());
        const auto find
            = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(handle, name)); };
#else
        void* handle = dlopen(path.string().c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto find = [&](const char* name) { return dlsym(handle, name); };
#endif
        if (handle == nullptr)
            return false;
        getNetCardInfo = reinterpret_cast<GetNetCardInfoFn>(find("GetNetCardInfo"));
        makeIpTable = reinterpret_cast<MakeIpTableFn>(find("MakeIpTable"));
        ipCompare = reinterpret_cast<IpCompareFn>(find("IpCompare"));
        encrypt = reinterpret_cast<AesEncryptCBCFn>(find("AesEncryptCBC"));
        decrypt = reinterpret_cast<AesDecryptCBCFn>(find("AesDecryptCBC"));
        return getNetCardInfo && makeIpTable && ipCompare && encrypt && decrypt;
    }

    std::string encryptText(const std::string& plain) const
    {
        return encrypt(plain.c_str());
    }
    std::string decryptText(const std::string& cipher) const
    {
        return decrypt(cipher.c_str());
    }
};

fs::path executableDir()
{
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return fs::path(path).parent_path();
#else
    return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

#ifdef _WIN32
constexpr const char* libraryFileName = "libgolib.dll";
#else
constexpr const char* libraryFileName = "libgolib.so";
#endif

// A copy of the library in its own folder, under the name the program stages it as.
struct Deployment {
    fs::path dir;
    Library lib;

    bool make(const fs::path& built, const fs::path& where, const std::string& fileName = "golib.a")
    {
        dir = where;
        fs::create_directories(dir);
        fs::copy_file(built, dir / fileName, fs::copy_options::overwrite_existing);
        return lib.open(dir / fileName);
    }
    fs::path keyFile() const { return dir / "golib.key"; }
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the program's reader of the card list ----

using Record = std::map<std::string, std::string>;

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t pos = text.find(separator); pos != std::string::npos;
         pos = text.find(separator, start)) {
        parts.push_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Step by step as the program reads the text; nullopt where the program's read fails.
std::optional<std::vector<Record>> parseCardList(std::string text)
{
    text = replaceAll(text, "[map", "");
    text = replaceAll(text, "]]", "]");
    text = replaceAll(text, "[", "");
    text = replaceAll(text, "]", "");
    std::vector<Record> records;
    const auto pieces = split(text, " map");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty())
            return std::nullopt;
        Record record { { "listindex", std::to_string(i) } };
        for (const std::string& field : split(pieces[i].substr(0, pieces[i].size() - 1), ", ")) {
            const auto parts = split(field, ":");
            if (parts.size() < 2)
                return std::nullopt;
            record[parts[0]] = parts[1];
        }
        records.push_back(record);
    }
    if (records.empty())
        return std::nullopt;
    return records;
}

const std::vector<std::string> cardKeys = { "idx", "cardname", "description", "status", "ipaddress", "mask",
    "gateway", "dns1", "dns2", "dncpEable" };

// The text a list of records reads back to; equal to the library's text only when no value was cut.
std::string writeCardList(const std::vector<Record>& records)
{
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        out += i > 0 ? " map[" : "map[";
        std::vector<std::string> keys = cardKeys;
        if (records[i].count("errstr"))
            keys.push_back("errstr");
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const auto value = records[i].find(keys[k]);
            out += (k > 0 ? " " : "") + keys[k] + ":"
                + (value == records[i].end() ? "<missing>" : value->second) + ",";
        }
        out += "]";
    }
    return out + "]";
}

bool isIpv4(const std::string& text)
{
    int a, b, c, d;
    char rest;
    return std::sscanf(text.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &rest) == 4 && a >= 0 && a < 256
        && b >= 0 && b < 256 && c >= 0 && c < 256 && d >= 0 && d < 256;
}

bool holdsForbidden(const std::string& value)
{
    for (const char* bad : { ":", "[", "]", ", ", " map" }) {
        if (value.find(bad) != std::string::npos)
            return true;
    }
    return false;
}

// ---- tests ----

void testCardList(const Library& lib)
{
    const std::string text = lib.getNetCardInfo().text;
    const auto records = parseCardList(text);
    if (!CHECK_IN(records.has_value(), text))
        return;
    CHECK(!records->empty());
    CHECK_IN(writeCardList(*records) == text, text);
    bool loopbackSeen = false;
    for (const Record& record : *records) {
        const std::string context = "card " + record.at("listindex") + " in " + text;
        for (const std::string& key : cardKeys)
            CHECK_IN(record.count(key) == 1, key + " of " + context);
        if (record.size() < cardKeys.size() + 1)
            continue;
        CHECK_IN(!record.at("idx").empty()
                && record.at("idx").find_first_not_of("0123456789") == std::string::npos,
            context);
        CHECK_IN(record.at("status") == "已连接" || record.at("status") == "已断开", context);
        CHECK_IN(record.at("dncpEable") == "DHCP" || record.at("dncpEable") == "静态"
                || record.at("dncpEable") == "未知",
            context);
        const bool hasAddress = !record.at("ipaddress").empty();
        CHECK_IN(!hasAddress || (isIpv4(record.at("ipaddress")) && isIpv4(record.at("mask"))), context);
        for (const char* key : { "gateway", "dns1", "dns2" })
            CHECK_IN(record.at(key).empty() || isIpv4(record.at(key)), context);
        if (record.at("ipaddress") == "127.0.0.1" && record.at("mask") == "255.0.0.0"
            && record.at("status") == "已连接")
            loopbackSeen = true;
    }
    CHECK_IN(loopbackSeen, text);

#ifndef _WIN32
    // Every interface of the system is listed under its index.
    std::map<std::string, std::string> listed;
    for (const Record& record : *records)
        listed[record.at("cardname")] = record.at("idx");
    if (struct if_nameindex* names = if_nameindex()) {
        for (const struct if_nameindex* n = names; n->if_index != 0; ++n)
            CHECK_IN(
                listed.count(n->if_name) && listed[n->if_name] == std::to_string(n->if_index), n->if_name);
        if_freenameindex(names);
    }
#endif
}

void testCardFormatting()
{
    // Names and descriptions can hold anything; the reader must still get one value per field.
    CardInfo hostile;
    hostile.idx = "7";
    hostile.cardname = "以太网 2";
    hostile.description = "Intel(R) [PRO]: 1000, map x map\tadapter,\xC3(";
    hostile.status = "已连接";
    hostile.ipaddress = "192.0.2.10";
    hostile.mask = "255.255.255.0";
    hostile.dncpEable = "DHCP";
    CardInfo plain = hostile;
    plain.cardname = "eth1";
    plain.description = "Ethernet (e1000e)";
    const std::string text = formatCardList({ hostile, plain }, "");
    const auto records = parseCardList(text);
    if (!CHECK_IN(records && records->size() == 2, text))
        return;
    CHECK_IN(writeCardList(*records) == text, text);
    const Record& first = (*records)[0];
    CHECK(first.at("listindex") == "0" && (*records)[1].at("listindex") == "1");
    CHECK_IN(!holdsForbidden(first.at("description")), first.at("description"));
    CHECK_IN(first.at("description").find("1000") != std::string::npos, first.at("description"));
    CHECK(first.at("cardname") == "以太网 2");
    CHECK((*records)[1].at("description") == "Ethernet (e1000e)");
    CHECK(first.at("gateway").empty() && first.at("dns1").empty());
    CHECK(first.count("errstr") == 0);

    // No card at all still gives one record, with every key and the reason.
    const auto empty = parseCardList(formatCardList({}, "no cards: none"));
    if (CHECK(empty && empty->size() == 1)) {
        for (const std::string& key : cardKeys)
            CHECK_IN(empty->front().count(key) && empty->front().at(key).empty(), key);
        CHECK(empty->front().count("errstr") && !empty->front().at("errstr").empty()
            && !holdsForbidden(empty->front().at("errstr")));
    }
}

std::vector<std::string> ipItems(const std::string& table)
{
    std::string cleaned;
    for (char c : table) {
        if (c != '[' && c != ']' && c != ' ')
            cleaned += c;
    }
    std::vector<std::string> items;
    for (const std::string& item : split(cleaned, ",")) {
        if (!item.empty())
            items.push_back(item);
    }
    return items;
}

void testRanges(const Library& lib)
{
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        { "normal", "192.168.1.1", "192.168.1.3", { "192.168.1.1", "192.168.1.2", "192.168.1.3" } },
        { "single", "10.0.0.5", "10.0.0.5", { "10.0.0.5" } },
        { "octet boundary", "10.0.0.254", "10.0.1.1",
            { "10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1" } },
        { "top of the space", "255.255.255.254", "255.255.255.255",
            { "255.255.255.254", "255.255.255.255" } },
        { "reversed", "10.0.0.2", "10.0.0.1", {} },
        { "three parts", "10.0.0", "10.0.0.9", {} },
        { "octet over 255", "10.0.0.1", "10.0.0.256", {} },
        { "trailing dot", "10.0.0.1.", "10.0.0.2", {} },
        { "blank inside", "10.0.0.1", "10.0.0. 2", {} },
        { "host name", "10.0.0.1", "example.test", {} },
        { "empty", "", "", {} },
        { "65537 addresses", "10.0.0.0", "10.1.0.0", {} },
        { "whole space", "0.0.0.0", "255.255.255.255", {} },
    };
    for (const Case& c : cases)
        CHECK_IN(ipItems(lib.makeIpTable(c.start, c.end)) == c.expected, c.name);
    CHECK(ipItems(lib.makeIpTable(nullptr, "10.0.0.1")).empty());

    const auto largest = ipItems(lib.makeIpTable("10.0.0.0", "10.0.255.255"));
    CHECK(largest.size() == 65536);
    if (largest.size() == 65536)
        CHECK(
            largest.front() == "10.0.0.0" && largest[256] == "10.0.1.0" && largest.back() == "10.0.255.255");
}

void testCompare(const Library& lib)
{
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    };
    const std::vector<Case> cases = {
        { "10.0.0.2", "10.0.0.1", "true" },
        { "10.0.0.1", "10.0.0.2", "false" },
        { "10.0.0.1", "10.0.0.1", "false" },
        { "10.0.1.0", "10.0.0.255", "true" },
        { "10.0.0.10", "10.0.0.9", "true" }, // numeric, not text order
        { "9.0.0.0", "10.0.0.0", "false" },
        { "255.255.255.255", "0.0.0.0", "true" },
        { "10.0.0.x", "10.0.0.1", "false" },
        { "10.0.0.9", "10.0.0", "false" },
        { "", "", "false" },
    };
    for (const Case& c : cases)
        CHECK_IN(std::string(lib.ipCompare(c.a, c.b)) == c.expected, std::string(c.a) + " > " + c.b);
    CHECK(std::string(lib.ipCompare(nullptr, "1.2.3.4")) == "false");
}

bool isError(const std::string& result)
{
    return golibIsError(result.c_str());
}

bool isBase64(const std::string& text)
{
    return !text.empty()
        && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")
        == std::string::npos;
}

std::set<std::string> folderNames(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

void testKeyRights(const fs::path& keyFile)
{
#ifdef _WIN32
    // Only the current user (and the system itself) may open it. Wine shows a DACL made from the Unix
    // rights instead of the one set, so this is as exact as it can be everywhere.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD got = GetNamedSecurityInfoW(keyFile.wstring().c_str(), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor);
    if (!CHECK(got == ERROR_SUCCESS && dacl != nullptr))
        return;
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    char buffer[256];
    DWORD size = 0;
    CHECK(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    const PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    bool userAllowed = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!CHECK(GetAce(dacl, i, &ace)))
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        CHECK_IN(allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE, "ace " + std::to_string(i));
        const PSID sid = &allowed->SidStart;
        CHECK_IN(EqualSid(sid, user) || IsWellKnownSid(sid, WinLocalSystemSid), "ace " + std::to_string(i));
        userAllowed = userAllowed || EqualSid(sid, user);
    }
    CHECK(userAllowed);
    LocalFree(descriptor);

    // The key is stored DPAPI-protected, not as it is.
    std::string blob = readFile(keyFile);
    DATA_BLOB in { DWORD(blob.size()), reinterpret_cast<BYTE*>(blob.data()) };
    DATA_BLOB out {};
    CHECK(blob.size() > 64);
    if (CHECK(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))) {
        CHECK(out.cbData == 64);
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
    }
#else
    struct stat st { };
    CHECK(::stat(keyFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600);
#endif
}

void testCipher(const fs::path& built, const fs::path& root)
{
    // The program may load the library by a relative path and change its working directory later; the
    // key must still be found beside the library.
    const fs::path startDir = fs::current_path();
    fs::current_path(root);
    Deployment a;
    a.dir = root / "a";
    fs::create_directories(a.dir);
    fs::copy_file(built, a.dir / "golib.a");
    if (!CHECK(a.lib.open(fs::path("a") / "golib.a")))
        return;
    fs::create_directories(root / "elsewhere");
    fs::current_path(root / "elsewhere");

    // Decrypting before any key exists fails and makes no key.
    CHECK(isError(a.lib.decryptText("AAAA")));
    CHECK(!fs::exists(a.keyFile()));

    struct Case {
        const char* name;
        std::string plain;
    };
    const std::vector<Case> cases = {
        { "empty", "" },
        { "ascii with blank", makeTestSecret("p@ss w0rd") },
        { "chinese", makeTestSecret("中文密码测试") },
        { "one block less one", std::string(15, 'x') },
        { "one block", std::string(16, 'y') },
        { "long", std::string(1000, 'z') + "末" },
    };
    std::vector<std::string> ciphers;
    for (const Case& c : cases) {
        const std::string cipher = a.lib.encryptText(c.plain);
        CHECK_IN(!isError(cipher) && isBase64(cipher), c.name);
        CHECK_IN(a.lib.decryptText(cipher) == c.plain, c.name);
        CHECK_IN(a.lib.encryptText(c.plain) != cipher, c.name);
        ciphers.push_back(cipher);
    }
    CHECK(fs::exists(a.keyFile()));
    CHECK(isError(a.lib.encryptText("bad \xC3\x28 utf-8")));
    CHECK(fs::equivalent(fs::current_path(), root / "elsewhere")
        && !fs::exists(root / "elsewhere" / "golib.key"));
    fs::current_path(startDir);

    // Nothing but the library and its key in its folder: no temporary file is left behind.
    CHECK((folderNames(a.dir) == std::set<std::string> { "golib.a", "golib.key" }));
    testKeyRights(a.keyFile());

    // An altered cipher text is refused, wherever it was changed.
    const std::string& sample = ciphers[2];
    std::vector<std::pair<std::string, std::string>> altered;
    for (std::size_t pos : { std::size_t(0), std::size_t(5), sample.size() / 2, sample.size() - 3 }) {
        std::string changed = sample;
        changed[pos] = changed[pos] == 'A' ? 'B' : 'A';
        altered.push_back({ "character " + std::to_string(pos) + " changed", changed });
    }
    altered.push_back({ "cut short", sample.substr(0, sample.size() - 4) });
    altered.push_back({ "longer", sample + "AAAA" });
    altered.push_back({ "empty", "" });
    altered.push_back({ "not base64", "not a cipher text" });
    for (const auto& [name, text] : altered)
        CHECK_IN(isError(a.lib.decryptText(text)), name);
    CHECK(golibIsError(a.lib.decrypt(nullptr)) && golibIsError(a.lib.encrypt(nullptr)));
    CHECK(std::string(golibErrorReason(a.lib.decrypt("not a cipher text"))).size() > 0);

    // The key survives a reload: a fresh module reads the stored key file.
    Deployment reload;
    if (CHECK(reload.make(built, a.dir, "golib2.a"))) {
        for (std::size_t i = 0; i < cases.size(); ++i)
            CHECK_IN(reload.lib.decryptText(ciphers[i]) == cases[i].plain, cases[i].name);
    }

    // Another key file means another key: its cipher texts and ours are refused by the other side.
    Deployment b;
    if (CHECK(b.make(built, root / "b"))) {
        const std::string other = b.lib.encryptText(makeTestSecret("中文密码测试"));
        CHECK(!isError(other) && b.lib.decryptText(other) == makeTestSecret("中文密码测试"));
        CHECK(isError(a.lib.decryptText(other)));
        for (const std::string& cipher : ciphers)
            CHECK(isError(b.lib.decryptText(cipher)));
        CHECK(readFile(a.keyFile()) != readFile(b.keyFile()));
    }

    // Two first uses at the same moment, each in its own module, agree on one key.
    for (int round = 0; round < 20; ++round) {
        const fs::path dir = root / ("race" + std::to_string(round));
        Deployment one, two;
        if (!CHECK(one.make(built, dir, "one.a") && two.make(built, dir, "two.a")))
            break;
        std::atomic<int> ready { 0 };
        std::string cipherOne, cipherTwo;
        const auto run = [&ready](const Library& lib, std::string& out) {
            ready.fetch_add(1);
            while (ready.load() < 2) { }
            out = lib.encryptText(makeTestSecret("race"));
        };
        std::thread first(run, std::cref(one.lib), std::ref(cipherOne));
        std::thread second(run, std::cref(two.lib), std::ref(cipherTwo));
        first.join();
        second.join();
        CHECK_IN(!isError(cipherOne) && !isError(cipherTwo), "round " + std::to_string(round));
        CHECK_IN(one.lib.decryptText(cipherTwo) == makeTestSecret("race")
                && two.lib.decryptText(cipherOne) == makeTestSecret("race"),
            "round " + std::to_string(round));
        CHECK_IN((folderNames(dir) == std::set<std::string> { "one.a", "two.a", "golib.key" }),
            "round " + std::to_string(round));
    }
}

#ifndef _WIN32
// Whether call ends by itself within a few seconds. A call blocked on opening a FIFO is then set free
// by writers that open and close it, so the test reports the fault instead of hanging.
bool endsInTime(const std::function<void()>& call, const fs::path& fifo)
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return false;
}

void testKeyFileKinds(const fs::path& built, const fs::path& root)
{
    Deployment source;
    if (!CHECK(source.make(built, root / "kinds-source")))
        return;
    const std::string plain = makeTestSecret("kinds");
    const std::string cipher = source.lib.encryptText(plain);
    if (!CHECK(!isError(cipher)))
        return;
    const fs::path realKey = root / "kinds-real.key";
    fs::copy_file(source.keyFile(), realKey);

    // Anything but a regular file under the key's name is refused at once, by both entries, and is left
    // as it is.
    struct Kind {
        const char* name;
        std::function<bool(const fs::path&)> make;
        fs::file_type type;
    };
    const std::vector<Kind> kinds = {
        { "fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, fs::file_type::fifo },
        { "symbolic link to a good key",
            [&](const fs::path& p) { return ::symlink(realKey.c_str(), p.c_str()) == 0; },
            fs::file_type::symlink },
        { "dangling symbolic link",
            [&](const fs::path& p) { return ::symlink((root / "nowhere").c_str(), p.c_str()) == 0; },
            fs::file_type::symlink },
        { "folder", [](const fs::path& p) { return fs::create_directory(p); }, fs::file_type::directory },
    };
    for (const Kind& kind : kinds) {
        Deployment d;
        if (!CHECK_IN(d.make(built, root / (std::string("kinds-") + kind.name)), kind.name))
            continue;
        if (!CHECK_IN(kind.make(d.keyFile()), kind.name))
            continue;
        std::string encrypted, decrypted;
        const bool inTime = endsInTime(
            [&]() {
                encrypted = d.lib.encryptText(plain);
                decrypted = d.lib.decryptText(cipher);
            },
            d.keyFile());
        CHECK_IN(inTime, kind.name);
        CHECK_IN(isError(encrypted) && isError(decrypted), kind.name);
        CHECK_IN(fs::symlink_status(d.keyFile()).type() == kind.type, kind.name);
    }

    // A key others could read is narrowed to its owner and then used.
    // (Each round loads a module of its own name: a loaded one keeps the key it read.)
    for (const unsigned rights : { 0644u, 0604u, 0660u }) {
        fs::permissions(source.keyFile(), fs::perms(rights));
        Deployment reload;
        if (CHECK(reload.make(built, source.dir, "golib-" + std::to_string(rights) + ".a")))
            CHECK(reload.lib.decryptText(cipher) == plain);
        testKeyRights(source.keyFile());
    }
}
#endif

} // namespace

int main(int argc, char** argv)
{
    const fs::path built = fs::absolute(argc > 1 ? fs::path(argv[1]) : executableDir() / libraryFileName);
    const fs::path root = fs::temp_directory_path()
        / ("golib-test-" + std::to_string(std::random_device {}()) + std::to_string(std::time(nullptr)));
    fs::create_directories(root);

    try {
        Deployment plain;
        if (CHECK_IN(plain.make(built, root / "plain"), built.string())) {
            testCardList(plain.lib);
            testRanges(plain.lib);
            testCompare(plain.lib);
            testCipher(built, root);
#ifndef _WIN32
            testKeyFileKinds(built, root);
#endif
        }
        testCardFormatting();
    } catch (const std::exception& e) {
        CHECK_IN(false, e.what());
    }

    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::printf("golib: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
