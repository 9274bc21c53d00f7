// What the client library and the engine say to each other over the engine's socket. One request per
// connection: a length-prefixed message each way, integers little-endian (both ends run on this
// machine, so the native order is the wire order).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace searchd {

constexpr uint32_t protocolMagic = 0x31515356; // "VSQ1"
// Requests larger than this are refused: a search text is typed by a person.
constexpr uint32_t maxRequestBytes = 1u << 20;

enum class Op : uint32_t { query = 1, status = 2, quit = 3 };

constexpr uint32_t matchCaseBit = 1;
constexpr uint32_t matchWholeWordBit = 2;
constexpr uint32_t matchPathBit = 4;
constexpr uint32_t regexBit = 8;

// Request flags the engine can fill; run counts, run dates, recent-change dates and file lists are
// kept by no engine on this system.
constexpr uint32_t flagFileName = 0x0001;
constexpr uint32_t flagPath = 0x0002;
constexpr uint32_t flagFullPath = 0x0004;
constexpr uint32_t flagExtension = 0x0008;
constexpr uint32_t flagSize = 0x0010;
constexpr uint32_t flagDateCreated = 0x0020;
constexpr uint32_t flagDateModified = 0x0040;
constexpr uint32_t flagDateAccessed = 0x0080;
constexpr uint32_t flagAttributes = 0x0100;
constexpr uint32_t flagHighlightedFileName = 0x2000;
constexpr uint32_t flagHighlightedPath = 0x4000;
constexpr uint32_t flagHighlightedFullPath = 0x8000;
constexpr uint32_t supportedFlags = flagFileName | flagPath | flagFullPath | flagExtension | flagSize
    | flagDateCreated | flagDateModified | flagDateAccessed | flagAttributes | flagHighlightedFileName
    | flagHighlightedPath | flagHighlightedFullPath;

constexpr uint32_t sortNameAscending = 1;
constexpr uint32_t sortNameDescending = 2;

enum class Kind : uint8_t { file = 0, folder = 1, volume = 2 };

// Reply status: 0, or the error number the library reports.
constexpr uint32_t statusOk = 0;
constexpr uint32_t statusInvalidParameter = 9;

struct QueryRequest {
    uint32_t bits = 0;
    uint32_t max = 0xFFFFFFFF;
    uint32_t offset = 0;
    uint32_t sort = sortNameAscending;
    uint32_t requestFlags = flagFileName | flagPath;
    std::string search; // UTF-8
};

// Appends and reads the wire form.
class Writer {
public:
    void u8(uint8_t v) { m_bytes.push_back(char(v)); }
    void u32(uint32_t v) { raw(&v, sizeof v); }
    void u64(uint64_t v) { raw(&v, sizeof v); }
    void i64(int64_t v) { raw(&v, sizeof v); }
    void text(std::string_view v)
    {
        u32(uint32_t(v.size()));
        m_bytes.append(v);
    }
    void raw(const void* data, size_t size) { m_bytes.append(static_cast<const char*>(data), size); }
    std::string& bytes() { return m_bytes; }

    // The message with its length in front.
    std::string framed() const
    {
        std::string out;
        uint32_t size = uint32_t(m_bytes.size());
        out.append(reinterpret_cast<const char*>(&size), sizeof size);
        out.append(m_bytes);
        return out;
    }

private:
    std::string m_bytes;
};

class Reader {
public:
    explicit Reader(std::string_view bytes)
        : m_rest(bytes)
    {
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_rest.empty(); }
    uint8_t u8()
    {
        uint8_t v = 0;
        raw(&v, 1);
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        raw(&v, sizeof v);
        return v;
    }
    uint64_t u64()
    {
        uint64_t v = 0;
        raw(&v, sizeof v);
        return v;
    }
    int64_t i64()
    {
        int64_t v = 0;
        raw(&v, sizeof v);
        return v;
    }
    std::string_view text()
    {
        uint32_t size = u32();
        if (!m_ok || size > m_rest.size()) {
            m_ok = false;
            return {};
        }
        std::string_view v = m_rest.substr(0, size);
        m_rest.remove_prefix(size);
        return v;
    }

private:
    void raw(void* out, size_t size)
    {
        if (!m_ok || m_rest.size() < size) {
            m_ok = false;
            return;
        }
        std::memcpy(out, m_rest.data(), size);
        m_rest.remove_prefix(size);
    }
    std::string_view m_rest;
    bool m_ok = true;
};

// A request that carries nothing but its operation (status, quit), framed for the socket.
inline std::string bareRequest(Op op)
{
    Writer w;
    w.u32(protocolMagic);
    w.u32(uint32_t(op));
    return w.framed();
}

inline void writeQuery(Writer& w, const QueryRequest& q)
{
    w.u32(protocolMagic);
    w.u32(uint32_t(Op::query));
    w.u32(q.bits);
    w.u32(q.max);
    w.u32(q.offset);
    w.u32(q.sort);
    w.u32(q.requestFlags);
    w.text(q.search);
}

inline bool readQuery(Reader& r, QueryRequest& q)
{
    q.bits = r.u32();
    q.max = r.u32();
    q.offset = r.u32();
    q.sort = r.u32();
    q.requestFlags = r.u32();
    q.search = std::string(r.text());
    return r.ok();
}

// Reply to a query: status, granted flags, sort used, the list's file and folder counts, the totals
// of files and folders, then per result: kind, name, folder path, size, created, modified, accessed
// (FILETIME counts), attribute word, highlighted name, highlighted path, highlighted full path.
//
// Reply to a status request: magic, 1 while the first scan of every root has ended (0 before), the
// number of names indexed, the bytes the index holds beyond the names, the bytes of the names.

} // namespace searchd
