#include "index.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace searchd {

namespace {

constexpr uint32_t watchMask
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK;

// Folders below this depth are opened from the deepest one kept open, each time.
constexpr size_t openFoldersKept = 128;

constexpr int openFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// The first bytes of the folded name, big-endian, so that comparing keys compares the names' starts;
// most names differ within them, which keeps a sort's comparisons off the names themselves.
struct PrefixKey {
    static constexpr size_t words = 3;
    uint64_t word[words];
    bool operator==(const PrefixKey&) const = default;
    bool operator<(const PrefixKey& other) const
    {
        return std::lexicographical_compare(word, word + words, other.word, other.word + words);
    }
};

PrefixKey prefixKey(std::string_view name, std::string& scratch)
{
    constexpr size_t bytes = PrefixKey::words * 8;
    std::string_view folded = name;
    size_t n = std::min<size_t>(name.size(), bytes);
    bool ascii = true;
    for (size_t i = 0; i < n; ++i) {
        ascii = ascii && static_cast<unsigned char>(name[i]) < 0x80;
    }
    if (!ascii) {
        scratch.clear();
        foldCaseInto(name, scratch);
        folded = scratch;
    }
    PrefixKey key {};
    for (size_t i = 0; i < bytes; ++i) {
        char c = i < folded.size() ? (ascii ? lowerAscii(folded[i]) : folded[i]) : '\0';
        key.word[i / 8] = (key.word[i / 8] << 8) | static_cast<unsigned char>(c);
    }
    return key;
}

// Compares the folded forms, without making them while both names are plain ASCII.
int compareFolded(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x80 || cb >= 0x80) {
            return foldCase(a).compare(foldCase(b));
        }
        char fa = lowerAscii(char(ca));
        char fb = lowerAscii(char(cb));
        if (fa != fb) {
            return static_cast<unsigned char>(fa) < static_cast<unsigned char>(fb) ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Empties a vector and gives its memory back (assigning {} would keep it).
template <typename T> void release(std::vector<T>& values)
{
    std::vector<T>().swap(values);
}

size_t varintLength(uint32_t v)
{
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

uint8_t* putVarint(uint8_t* at, uint32_t v)
{
    while (v >= 0x80) {
        *at++ = uint8_t(v | 0x80);
        v >>= 7;
    }
    *at++ = uint8_t(v);
    return at;
}

// Ascending ids of the candidates; next and seek give Index::none at the end.
class Stream {
public:
    virtual ~Stream() = default;
    virtual uint32_t next() = 0;
    // The first id at or after target.
    virtual uint32_t seek(uint32_t target) = 0;
    uint64_t estimate = 0;
};

class PostingStream : public Stream {
public:
    // A list's length in bytes stands in for its length in ids: most take a byte or two.
    PostingStream(const uint8_t* begin, const uint8_t* end, uint64_t& decoded)
        : m_at(begin)
        , m_end(end)
        , m_decoded(decoded)
    {
        estimate = uint64_t(end - begin);
    }
    uint32_t next() override
    {
        if (m_at == m_end) {
            return m_current = Index::none;
        }
        uint32_t delta = 0;
        for (int shift = 0; m_at < m_end; shift += 7) {
            uint8_t byte = *m_at++;
            delta |= uint32_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) {
                break;
            }
        }
        ++m_decoded;
        m_value += delta;
        return m_current = m_value - 1;
    }
    uint32_t seek(uint32_t target) override
    {
        while (m_current == started || (m_current != Index::none && m_current < target)) {
            next();
        }
        return m_current;
    }

private:
    static constexpr uint32_t started = Index::none - 1;
    const uint8_t* m_at;
    const uint8_t* m_end;
    uint64_t& m_decoded;
    uint32_t m_value = 0; // id + 1 of the last one read
    uint32_t m_current = started;
};

class IntersectionStream : public Stream {
public:
    explicit IntersectionStream(std::vector<std::unique_ptr<Stream>> parts)
        : m_parts(std::move(parts))
    {
        estimate = m_parts.front()->estimate;
    }
    uint32_t next() override { return align(m_parts[0]->next()); }
    uint32_t seek(uint32_t target) override
    {
        if (m_last != Index::none && m_last >= target && m_primed) {
            return m_last;
        }
        return align(m_parts[0]->seek(target));
    }

private:
    uint32_t align(uint32_t candidate)
    {
        m_primed = true;
        for (size_t i = 1; candidate != Index::none && i < m_parts.size();) {
            uint32_t got = m_parts[i]->seek(candidate);
            if (got == candidate) {
                ++i;
                continue;
            }
            candidate = got == Index::none ? Index::none : m_parts[0]->seek(got);
            i = 1;
        }
        return m_last = candidate;
    }
    std::vector<std::unique_ptr<Stream>> m_parts; // the rarest first
    uint32_t m_last = Index::none;
    bool m_primed = false;
};

class UnionStream : public Stream {
public:
    explicit UnionStream(std::vector<std::unique_ptr<Stream>> parts)
        : m_parts(std::move(parts))
        , m_heads(m_parts.size(), unread)
    {
        for (const auto& part : m_parts) {
            estimate += part->estimate;
        }
    }
    uint32_t next() override
    {
        if (m_last == Index::none) {
            return Index::none;
        }
        return seek(m_last == unread ? 0 : m_last + 1);
    }
    uint32_t seek(uint32_t target) override
    {
        if (m_last != unread && m_last != Index::none && m_last >= target) {
            return m_last;
        }
        uint32_t lowest = Index::none;
        for (size_t i = 0; i < m_parts.size(); ++i) {
            if (m_heads[i] == unread || (m_heads[i] != Index::none && m_heads[i] < target)) {
                m_heads[i] = m_parts[i]->seek(target);
            }
            lowest = std::min(lowest, m_heads[i]);
        }
        return m_last = lowest;
    }

private:
    static constexpr uint32_t unread = Index::none - 1;
    std::vector<std::unique_ptr<Stream>> m_parts;
    std::vector<uint32_t> m_heads;
    uint32_t m_last = unread;
};

// Every id below end: the search gives nothing to look up.
class AllStream : public Stream {
public:
    explicit AllStream(uint32_t end)
        : m_end(end)
    {
        estimate = end;
    }
    uint32_t next() override { return m_current = m_next < m_end ? m_next++ : Index::none; }
    uint32_t seek(uint32_t target) override
    {
        if (m_current != Index::none && m_next > 0 && m_current >= target) {
            return m_current;
        }
        m_next = std::max(m_next, target);
        return next();
    }

private:
    uint32_t m_end;
    uint32_t m_next = 0;
    uint32_t m_current = Index::none;
};

// Joins the cheapest of several streams with those not much dearer; the rest are left to the check
// of each candidate, as reading a long list costs more than it saves.
std::unique_ptr<Stream> intersectCheapest(std::vector<std::unique_ptr<Stream>> parts)
{
    std::sort(
        parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a->estimate < b->estimate; });
    const uint64_t cheapest = parts.front()->estimate;
    size_t keep = 1;
    while (keep < parts.size() && keep < 3 && parts[keep]->estimate <= cheapest * 8 + 64) {
        ++keep;
    }
    parts.resize(keep);
    if (parts.size() == 1) {
        return std::move(parts.front());
    }
    return std::make_unique<IntersectionStream>(std::move(parts));
}

} // namespace

// ---- names

uint32_t NameStore::append(std::string_view name)
{
    if ((m_end & (blockSize - 1)) + name.size() + 1 > blockSize) {
        m_end = ((m_end >> blockBits) + 1) << blockBits;
    }
    while ((m_end >> blockBits) >= m_blocks.size()) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    }
    uint32_t at = m_end;
    char* to = m_blocks[at >> blockBits].get() + (at & (blockSize - 1));
    std::memcpy(to, name.data(), name.size());
    to[name.size()] = '\0';
    m_end += uint32_t(name.size() + 1);
    return at;
}

void NameStore::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_end = 0;
}

// ---- the tree

Index::Index(std::vector<std::string> roots)
{
    for (std::string& path : roots) {
        // A root given through a link (a home folder under a linked /home) is read where it lies.
        if (char* real = realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        if (!path.empty() && path[0] == '/' && path != "/") {
            m_roots.push_back(Root { std::move(path), none, 0 });
        }
    }
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    rescan();
}

Index::~Index()
{
    closeFolders(0);
    if (m_inotify >= 0) {
        close(m_inotify);
    }
}

void Index::rescan()
{
    if (m_inotify >= 0) {
        for (const auto& [wd, id] : m_watches) {
            inotify_rm_watch(m_inotify, wd);
        }
    }
    closeFolders(0);
    m_watches.clear();
    m_parent.clear();
    m_offset.clear();
    m_length.clear();
    m_flags.clear();
    m_children.clear();
    m_names.clear();
    m_extra.clear();
    m_extraSorted = 0;
    m_sorted = 0;
    m_postStart.clear();
    m_postings.clear();
    m_bucketBits = 0;
    m_live = m_dead = 0;
    m_nameBytes = 0;
    // Until the first change comes in, the names read go into no table (which costs a fair part of
    // reading a large tree); the first lookup makes it.
    release(m_slots);
    m_slotsUsed = 0;
    m_hashed = false;
    m_pending.clear();
    for (Root& root : m_roots) {
        struct stat st { };
        root.id = none;
        if (lstat(root.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            continue;
        }
        root.device = st.st_dev;
        std::string_view base = std::string_view(root.path).substr(root.path.rfind('/') + 1);
        root.id = add(none, base, Kind::folder);
        m_pending.push_back(root.id);
    }
    std::reverse(m_pending.begin(), m_pending.end());
}

const Index::Root* Index::rootOf(uint32_t id) const
{
    for (const Root& root : m_roots) {
        if (root.id == id) {
            return &root;
        }
    }
    return nullptr;
}

void Index::chainOf(uint32_t id, std::vector<uint32_t>& chain) const
{
    chain.clear();
    for (uint32_t at = id; at != none; at = m_parent[at]) {
        chain.push_back(at);
    }
    std::reverse(chain.begin(), chain.end());
}

void Index::appendPath(uint32_t id, std::string& out) const
{
    std::vector<uint32_t> chain;
    chainOf(id, chain);
    const Root* root = rootOf(chain.front());
    out.append(root ? root->path : std::string(name(chain.front())));
    for (size_t i = 1; i < chain.size(); ++i) {
        out.push_back('/');
        out.append(name(chain[i]));
    }
}

std::string Index::fullPath(uint32_t id) const
{
    std::string out;
    appendPath(id, out);
    return out;
}

std::string Index::folderPath(uint32_t id) const
{
    if (m_parent[id] == none) {
        const Root* root = rootOf(id);
        std::string path = root ? root->path : std::string();
        size_t slash = path.rfind('/');
        return slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    return fullPath(m_parent[id]);
}

bool Index::statEntry(uint32_t id, struct statx& st) const
{
    constexpr unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    std::string full = fullPath(id);
    if (full.size() < PATH_MAX) {
        return statx(AT_FDCWD, full.c_str(), AT_SYMLINK_NOFOLLOW, mask, &st) == 0;
    }
    // Too long for one call: each folder opened from the one above it.
    std::vector<uint32_t> chain;
    chainOf(id, chain);
    const Root* root = rootOf(chain.front());
    if (!root) {
        return false;
    }
    int fd = open(root->path.c_str(), openFolderFlags);
    for (size_t i = 1; fd >= 0 && i + 1 < chain.size(); ++i) {
        int below = openat(fd, std::string(name(chain[i])).c_str(), openFolderFlags);
        close(fd);
        fd = below;
    }
    if (fd < 0) {
        return false;
    }
    bool ok = statx(fd, std::string(name(id)).c_str(), AT_SYMLINK_NOFOLLOW, mask, &st) == 0;
    close(fd);
    return ok;
}

size_t Index::hashOf(uint32_t parent, std::string_view name) const
{
    return std::hash<std::string_view>()(name) ^ (size_t(parent) * 0x9E3779B97F4A7C15ull);
}

uint32_t Index::lookup(uint32_t parent, std::string_view wanted)
{
    if (!m_hashed) {
        rehash(m_parent.size() - m_sorted);
        m_hashed = true;
    }
    // Added since the last compaction: in the table.
    size_t mask = m_slots.size() - 1;
    for (size_t at = hashOf(parent, wanted) & mask;; at = (at + 1) & mask) {
        uint32_t id = m_slots[at];
        if (id == none) {
            break;
        }
        if (!dead(id) && m_parent[id] == parent && name(id) == wanted) {
            return id;
        }
    }
    // The rest are in name order, a name's namesakes in the order of their paths: found by halves, so
    // that they need no table of their own.
    std::string wantedPath;
    auto compare = [&](uint32_t id) {
        if (int c = compareFolded(name(id), wanted)) {
            return c;
        }
        if (int c = name(id).compare(wanted)) {
            return c;
        }
        if (wantedPath.empty()) {
            wantedPath = fullPath(parent) + "/" + std::string(wanted);
        }
        return fullPath(id).compare(wantedPath);
    };
    uint32_t low = 0, high = m_sorted;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (compare(middle) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < m_sorted && !dead(low) && m_parent[low] == parent && name(low) == wanted) {
        return low;
    }
    return none;
}

void Index::hashInsert(uint32_t id)
{
    if ((m_slotsUsed + 1) * 4 > m_slots.size() * 3) {
        rehash(m_slots.size() * 2);
    }
    size_t mask = m_slots.size() - 1;
    size_t at = hashOf(m_parent[id], name(id)) & mask;
    while (m_slots[at] != none) {
        at = (at + 1) & mask;
    }
    m_slots[at] = id;
    ++m_slotsUsed;
}

void Index::rehash(size_t capacity)
{
    size_t wanted = 1024;
    while (wanted * 3 < capacity * 4) {
        wanted *= 2;
    }
    // The old table goes first, so that the two are never held at once.
    release(m_slots);
    m_slots.assign(wanted, none);
    m_slotsUsed = 0;
    size_t mask = wanted - 1;
    for (uint32_t id = m_sorted; id < m_parent.size(); ++id) {
        if (dead(id)) {
            continue;
        }
        size_t at = hashOf(m_parent[id], name(id)) & mask;
        while (m_slots[at] != none) {
            at = (at + 1) & mask;
        }
        m_slots[at] = id;
        ++m_slotsUsed;
    }
}

uint32_t Index::add(uint32_t parent, std::string_view entryName, Kind kind)
{
    uint32_t id = uint32_t(m_parent.size());
    m_parent.push_back(parent);
    m_offset.push_back(m_names.append(entryName));
    m_length.push_back(uint8_t(entryName.size()));
    m_flags.push_back(uint8_t(kind));
    m_children.push_back(0);
    if (parent != none && m_children[parent] != childrenUnknown) {
        ++m_children[parent];
    }
    m_extra.push_back(id);
    m_changed = true;
    ++m_live;
    m_nameBytes += entryName.size();
    if (m_hashed) {
        hashInsert(id);
    }
    return id;
}

void Index::kill(uint32_t id)
{
    if (dead(id)) {
        return;
    }
    auto bury = [this](uint32_t at) {
        m_flags[at] |= deadBit;
        --m_live;
        m_nameBytes -= m_length[at];
        ++m_dead;
        m_changed = true;
        if (m_parent[at] != none && m_children[m_parent[at]] != childrenUnknown) {
            --m_children[m_parent[at]];
        }
    };
    bool hadChildren = m_children[id] > 0;
    bury(id);
    if (!hadChildren) {
        return;
    }
    // Everything below a folder that went away goes with it. A live entry with a dead ancestor can only
    // be below this folder, as every other dead folder took its contents along when it died.
    for (uint32_t other = 0; other < m_parent.size(); ++other) {
        if (dead(other)) {
            continue;
        }
        uint32_t at = m_parent[other];
        while (at != none && !dead(at)) {
            at = m_parent[at];
        }
        if (at != none) {
            bury(other);
        }
    }
    m_children[id] = 0;
}

void Index::closeFolders(size_t keep)
{
    while (m_open.size() > keep) {
        if (m_open.back().fd >= 0) {
            close(m_open.back().fd);
        }
        m_open.pop_back();
    }
}

// Opens a folder through the folders above it, each relative to the one before, so that neither the
// length of its path nor the engine's working folder matters. -1 for a folder that cannot be read, lies
// on another file system than its root, or is one of its own ancestors (a loop through a bind mount).
int Index::openFolder(uint32_t id)
{
    std::vector<uint32_t> chain;
    chainOf(id, chain);
    size_t common = 0;
    while (common < m_open.size() && common < chain.size() && m_open[common].id == chain[common]) {
        ++common;
    }
    // The folder itself is opened anew.
    common = std::min(common, chain.size() - 1);
    closeFolders(common);
    const Root* root = rootOf(chain.front());
    if (!root) {
        return -1;
    }
    // A level past those kept open is reached from the deepest open one.
    int transient = -1;
    auto fdAbove = [&]() -> int {
        if (transient >= 0) {
            return transient;
        }
        for (size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i].fd >= 0) {
                return m_open[i].fd;
            }
        }
        return -1;
    };
    auto walkFrom = [&](size_t level) -> bool {
        // Reopens the levels between the deepest open folder and level.
        size_t deepestOpen = 0;
        for (size_t i = 0; i < level; ++i) {
            if (m_open[i].fd >= 0) {
                deepestOpen = i;
            }
        }
        int fd = -1;
        for (size_t i = deepestOpen + 1; i < level; ++i) {
            int below = openat(
                fd >= 0 ? fd : m_open[deepestOpen].fd, std::string(name(chain[i])).c_str(), openFolderFlags);
            if (fd >= 0) {
                close(fd);
            }
            if (below < 0) {
                return false;
            }
            fd = below;
        }
        transient = fd;
        return true;
    };
    if (common > 0 && common < chain.size() && m_open[common - 1].fd < 0 && !walkFrom(common)) {
        return -1;
    }
    for (size_t level = common; level < chain.size(); ++level) {
        int fd = level == 0 ? open(root->path.c_str(), openFolderFlags)
                            : openat(fdAbove(), std::string(name(chain[level])).c_str(), openFolderFlags);
        struct stat st { };
        bool ok = fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == root->device;
        for (size_t i = 0; ok && i < m_open.size(); ++i) {
            ok = !(m_open[i].device == st.st_dev && m_open[i].inode == st.st_ino);
        }
        if (!ok) {
            if (fd >= 0) {
                close(fd);
            }
            if (transient >= 0) {
                close(transient);
            }
            return -1;
        }
        bool keepOpen = m_open.size() < openFoldersKept;
        if (transient >= 0) {
            close(transient);
            transient = -1;
        }
        if (!keepOpen) {
            transient = fd;
        }
        m_open.push_back(OpenFolder { chain[level], keepOpen ? fd : -1, st.st_dev, st.st_ino });
    }
    // A reading of its own, so that the kept descriptor's position does not matter.
    int read = openat(fdAbove(), ".", openFolderFlags);
    if (transient >= 0) {
        close(transient);
    }
    return read;
}

void Index::readFolder(uint32_t id)
{
    if (dead(id)) {
        return;
    }
    int fd = openFolder(id);
    if (fd < 0) {
        return;
    }
    if (m_inotify >= 0 && !m_noWatchesLeft) {
        // The descriptor names the folder however long its path is.
        std::string path = "/proc/self/fd/" + std::to_string(fd);
        int wd = inotify_add_watch(m_inotify, path.c_str(), watchMask);
        if (wd >= 0) {
            m_watches[wd] = id;
        } else if (errno == ENOSPC) {
            m_noWatchesLeft = true;
            std::fprintf(stderr,
                "varnek-searchd: the inotify watch limit is reached; later changes to the "
                "remaining folders are not seen\n");
        }
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (struct dirent* entry = readdir(dir)) {
        const char* entryName = entry->d_name;
        if (entryName[0] == '.' && (entryName[1] == 0 || (entryName[1] == '.' && entryName[2] == 0))) {
            continue;
        }
        size_t length = std::strlen(entryName);
        if (length > 255) {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat child { };
            if (fstatat(dirfd(dir), entryName, &child, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            type = S_ISDIR(child.st_mode) ? DT_DIR : DT_REG;
        }
        uint32_t child
            = add(id, std::string_view(entryName, length), type == DT_DIR ? Kind::folder : Kind::file);
        if (type == DT_DIR) {
            m_pending.push_back(child);
        }
    }
    closedir(dir);
}

bool Index::scanSome(std::chrono::milliseconds budget)
{
    auto until = std::chrono::steady_clock::now() + budget;
    size_t done = 0;
    while (!m_pending.empty()) {
        uint32_t id = m_pending.back();
        m_pending.pop_back();
        readFolder(id);
        if ((++done & 15) == 0 && std::chrono::steady_clock::now() >= until) {
            break;
        }
    }
    if (m_pending.empty()) {
        closeFolders(0);
        bool first = !m_firstScanDone;
        m_firstScanDone = true;
        if (first) {
            compact();
        } else {
            maybeCompact();
        }
    }
    return !m_pending.empty();
}

void Index::handleEvents()
{
    if (m_inotify < 0) {
        return;
    }
    alignas(inotify_event) char buffer[64 * 1024];
    bool overflow = false;
    for (;;) {
        ssize_t n = read(m_inotify, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (char* at = buffer; at < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            auto found = m_watches.find(event->wd);
            if (found == m_watches.end()) {
                continue;
            }
            uint32_t folder = found->second;
            if (event->mask & IN_IGNORED) {
                m_watches.erase(found);
                continue;
            }
            if (dead(folder)) {
                // The folder left the tree (moved elsewhere): its events are no longer ours.
                inotify_rm_watch(m_inotify, event->wd);
                m_watches.erase(found);
                continue;
            }
            if (event->len == 0) {
                continue;
            }
            std::string_view entryName(event->name);
            if (entryName.size() > 255) {
                continue;
            }
            uint32_t existing = lookup(folder, entryName);
            if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                if (existing != none) {
                    kill(existing);
                }
                continue;
            }
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                Kind kind = (event->mask & IN_ISDIR) ? Kind::folder : Kind::file;
                if (existing != none) {
                    // Already read by a folder scan that raced the event, or replaced by a move.
                    if (kind == Kind::file && this->kind(existing) == Kind::file) {
                        continue;
                    }
                    kill(existing);
                }
                uint32_t id = add(folder, entryName, kind);
                if (kind == Kind::folder) {
                    m_pending.push_back(id);
                }
            }
        }
    }
    if (overflow) {
        rescan();
    } else if (m_pending.empty()) {
        maybeCompact();
    }
}

bool Index::less(uint32_t a, uint32_t b) const
{
    if (int c = compareFolded(name(a), name(b))) {
        return c < 0;
    }
    if (int c = name(a).compare(name(b))) {
        return c < 0;
    }
    return fullPath(a) < fullPath(b);
}

void Index::prepare()
{
    if (!m_changed) {
        return;
    }
    m_changed = false;
    // Removing keeps the order, so what was in order before stays in order.
    size_t sortedLive = size_t(std::count_if(
        m_extra.begin(), m_extra.begin() + long(m_extraSorted), [this](uint32_t id) { return !dead(id); }));
    std::erase_if(m_extra, [this](uint32_t id) { return dead(id); });
    auto less = [this](uint32_t a, uint32_t b) { return this->less(a, b); };
    std::sort(m_extra.begin() + long(sortedLive), m_extra.end(), less);
    std::inplace_merge(m_extra.begin(), m_extra.begin() + long(sortedLive), m_extra.end(), less);
    m_extraSorted = m_extra.size();
}

void Index::maybeCompact()
{
    if (m_extra.size() > 4096 + m_sorted / 32 || m_dead > 4096 + m_live / 8) {
        compact();
    }
}

namespace {
// Puts values in the order of order (old ids), in a copy of one array at a time.
template <typename T> void permute(std::vector<T>& values, const std::vector<uint32_t>& order)
{
    std::vector<T> out(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        out[i] = values[order[i]];
    }
    values = std::move(out);
}
} // namespace

void Index::compact()
{
    // The lists are made again from the new order; they go first, so that the old and the new are
    // never held at once.
    release(m_postings);
    release(m_postStart);
    release(m_extra);
    // The table of the names added since the last rebuild is made again (empty) at its end.
    release(m_slots);
    m_slotsUsed = 0;
    m_extraSorted = 0;
    m_changed = true;

    // New ids in name order for the live entries; sorting (key, id) pairs keeps most comparisons on
    // integers.
    struct __attribute__((packed)) Keyed {
        PrefixKey key;
        uint32_t id;
    };
    std::vector<uint32_t> order;
    {
        std::vector<Keyed> keyed;
        keyed.reserve(m_live);
        std::string scratch;
        for (uint32_t id = 0; id < m_parent.size(); ++id) {
            if (!dead(id)) {
                keyed.push_back(Keyed { prefixKey(name(id), scratch), id });
            }
        }
        auto before = [this](const Keyed& a, const Keyed& b) {
            if (a.key != b.key) {
                return a.key < b.key;
            }
            return less(a.id, b.id);
        };
        // Large trees are sorted in four parts at once, then merged: the comparisons only read.
        const size_t parts = keyed.size() >= 65536 ? 4 : 1;
        std::vector<size_t> bounds;
        for (size_t i = 0; i <= parts; ++i) {
            bounds.push_back(keyed.size() * i / parts);
        }
        std::vector<std::thread> sorters;
        for (size_t i = 1; i < parts; ++i) {
            sorters.emplace_back([&, i] {
                std::sort(keyed.begin() + long(bounds[i]), keyed.begin() + long(bounds[i + 1]), before);
            });
        }
        std::sort(keyed.begin(), keyed.begin() + long(bounds[1]), before);
        for (std::thread& sorter : sorters) {
            sorter.join();
        }
        for (size_t width = 1; width < parts; width *= 2) {
            for (size_t i = 0; i + width < parts; i += 2 * width) {
                std::inplace_merge(keyed.begin() + long(bounds[i]), keyed.begin() + long(bounds[i + width]),
                    keyed.begin() + long(bounds[std::min(parts, i + 2 * width)]), before);
            }
        }
        order.resize(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i) {
            order[i] = keyed[i].id;
        }
    }
    {
        std::vector<uint32_t> newId(m_parent.size(), none);
        for (uint32_t i = 0; i < order.size(); ++i) {
            newId[order[i]] = i;
        }
        permute(m_parent, order);
        for (uint32_t& parent : m_parent) {
            parent = parent == none ? none : newId[parent];
        }
        for (Root& root : m_roots) {
            if (root.id != none) {
                root.id = newId[root.id];
            }
        }
        for (auto it = m_watches.begin(); it != m_watches.end();) {
            uint32_t mapped = newId[it->second];
            if (mapped == none) {
                inotify_rm_watch(m_inotify, it->first);
                it = m_watches.erase(it);
            } else {
                it->second = mapped;
                ++it;
            }
        }
        for (uint32_t& id : m_pending) {
            id = newId[id];
        }
        std::erase(m_pending, none);
        for (OpenFolder& open : m_open) {
            open.id = newId[open.id];
        }
    }
    permute(m_offset, order);
    permute(m_length, order);
    permute(m_flags, order);
    permute(m_children, order);
    release(order);

    // The names are written again in the new order, so that the lists and the checks of candidates read
    // them front to back; the dead ones stay behind.
    {
        NameStore names;
        for (uint32_t id = 0; id < m_offset.size(); ++id) {
            m_offset[id] = names.append(name(id));
        }
        m_names = std::move(names);
    }

    m_sorted = uint32_t(m_parent.size());
    m_dead = 0;
    for (std::vector<uint32_t>* v : { &m_parent, &m_offset }) {
        v->shrink_to_fit();
    }
    m_children.shrink_to_fit();
    m_length.shrink_to_fit();
    m_flags.shrink_to_fit();
    rehash(0);
    m_hashed = true;
    buildPostings();
    // The build's scratch memory goes back to the system rather than staying with an idle engine.
    malloc_trim(0);
}

uint32_t Index::bucketOf(const char* t) const
{
    uint32_t key = (uint32_t(static_cast<unsigned char>(t[0])) << 16)
        | (uint32_t(static_cast<unsigned char>(t[1])) << 8) | uint32_t(static_cast<unsigned char>(t[2]));
    return uint32_t((key * 0x9E3779B1u) >> (32 - m_bucketBits));
}

void Index::buildPostings()
{
    // About one bucket for two names: trigrams that share a bucket only add candidates that the check
    // of each name turns away.
    m_bucketBits = 13;
    while (m_bucketBits < 20 && (size_t(1) << m_bucketBits) < m_sorted / 2) {
        ++m_bucketBits;
    }
    const size_t buckets = size_t(1) << m_bucketBits;
    std::vector<uint32_t> last(buckets, 0); // id + 1 of the last name put on the list
    std::vector<uint32_t> bytes(buckets + 1, 0);
    std::string folded;
    auto eachTrigram = [&](auto&& use) {
        char ascii[256];
        for (uint32_t id = 0; id < m_sorted; ++id) {
            // Plain ASCII, the most of names, is folded here without the general path.
            const std::string_view text = name(id);
            std::string_view view(ascii, text.size());
            for (size_t i = 0; i < text.size(); ++i) {
                if (static_cast<unsigned char>(text[i]) >= 0x80) {
                    folded.clear();
                    foldCaseInto(text, folded);
                    view = folded;
                    break;
                }
                ascii[i] = lowerAscii(text[i]);
            }
            for (size_t i = 0; i + 3 <= view.size(); ++i) {
                uint32_t bucket = bucketOf(view.data() + i);
                if (last[bucket] != id + 1) {
                    use(bucket, id);
                    last[bucket] = id + 1;
                }
            }
        }
    };
    eachTrigram([&](uint32_t bucket, uint32_t id) {
        bytes[bucket] += uint32_t(varintLength(id + 1 - last[bucket]));
    });
    m_postStart.resize(buckets + 1);
    uint32_t total = 0;
    for (size_t b = 0; b < buckets; ++b) {
        m_postStart[b] = total;
        total += bytes[b];
    }
    m_postStart[buckets] = total;
    release(bytes);
    m_postings.resize(total);
    std::vector<uint32_t> writeAt(m_postStart.begin(), m_postStart.end() - 1);
    std::fill(last.begin(), last.end(), 0);
    eachTrigram([&](uint32_t bucket, uint32_t id) {
        uint8_t* at = m_postings.data() + writeAt[bucket];
        writeAt[bucket] = uint32_t(putVarint(at, id + 1 - last[bucket]) - m_postings.data());
    });
}

bool Index::entryMatches(
    const Matcher& matcher, uint32_t id, std::string& foldScratch, std::string& pathScratch) const
{
    if (matcher.matchesEverything()) {
        return true;
    }
    if (matcher.options().matchPath) {
        pathScratch.clear();
        appendPath(id, pathScratch);
        foldScratch.clear();
        if (!matcher.options().matchCase) {
            foldCaseInto(pathScratch, foldScratch);
        }
        return matcher.matches(pathScratch, foldScratch);
    }
    foldScratch.clear();
    if (!matcher.options().matchCase) {
        foldCaseInto(name(id), foldScratch);
    }
    return matcher.matches(name(id), foldScratch);
}

Index::Outcome Index::query(const Matcher& matcher, uint32_t max, uint32_t offset, bool descending,
    std::vector<uint32_t>& out, Totals& totals, const Limits& limits) const
{
    totals = {};
    out.clear();
    std::string foldScratch, pathScratch;
    uint64_t decoded = 0;

    // Candidates of the name-ordered part: for each group that every match must satisfy and whose terms
    // all can be looked up, the names holding one of its terms; without one, every name.
    const MatchOptions& options = matcher.options();
    std::unique_ptr<Stream> candidates;
    if (!options.regex && !options.matchPath && m_bucketBits > 0) {
        std::vector<std::unique_ptr<Stream>> groups;
        for (const Matcher::Group& group : matcher.groups()) {
            std::vector<std::unique_ptr<Stream>> alternatives;
            for (const Matcher::Term& term : group) {
                // The index holds folded names; a term of case matched is looked up folded, which is
                // sure to find its names only for plain ASCII.
                bool ascii = std::all_of(term.text.begin(), term.text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; });
                if (term.negated || term.text.size() < 3 || (options.matchCase && !ascii)) {
                    alternatives.clear();
                    break;
                }
                std::string folded = options.matchCase ? foldCase(term.text) : term.text;
                std::vector<uint32_t> buckets;
                for (size_t i = 0; i + 3 <= folded.size(); ++i) {
                    buckets.push_back(bucketOf(folded.data() + i));
                }
                std::sort(buckets.begin(), buckets.end());
                buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
                // Only the shortest few lists are read, however long the term.
                auto listBytes = [this](uint32_t b) { return m_postStart[b + 1] - m_postStart[b]; };
                const size_t few = std::min<size_t>(buckets.size(), 3);
                std::partial_sort(buckets.begin(), buckets.begin() + long(few), buckets.end(),
                    [&](uint32_t a, uint32_t b) { return listBytes(a) < listBytes(b); });
                buckets.resize(few);
                std::vector<std::unique_ptr<Stream>> lists;
                for (uint32_t b : buckets) {
                    lists.push_back(std::make_unique<PostingStream>(
                        m_postings.data() + m_postStart[b], m_postings.data() + m_postStart[b + 1], decoded));
                }
                alternatives.push_back(intersectCheapest(std::move(lists)));
            }
            if (alternatives.size() == 1) {
                groups.push_back(std::move(alternatives.front()));
            } else if (!alternatives.empty()) {
                groups.push_back(std::make_unique<UnionStream>(std::move(alternatives)));
            }
        }
        if (!groups.empty()) {
            candidates = intersectCheapest(std::move(groups));
        }
    }
    if (!candidates) {
        candidates = std::make_unique<AllStream>(m_sorted);
    }

    size_t terms = 0;
    for (const Matcher::Group& group : matcher.groups()) {
        terms += group.size();
    }
    const uint64_t perName = options.regex ? 16 : options.matchPath ? 8 + terms : 1 + terms;
    uint64_t tried = 0;
    Outcome outcome = Outcome::done;
    auto overBudget = [&]() {
        if ((++tried & 255) != 0) {
            return false;
        }
        if (limits.cancelled && limits.cancelled->load(std::memory_order_relaxed)) {
            outcome = Outcome::cancelled;
            return true;
        }
        if (tried * perName + decoded / 4 > limits.work) {
            outcome = Outcome::tooCostly;
            return true;
        }
        return false;
    };

    auto nextBase = [&]() -> uint32_t {
        for (uint32_t id = candidates->next(); id != none; id = candidates->next()) {
            if (overBudget()) {
                return none;
            }
            if (!dead(id) && entryMatches(matcher, id, foldScratch, pathScratch)) {
                return id;
            }
        }
        return none;
    };
    size_t extraNext = 0;
    auto nextExtra = [&]() -> uint32_t {
        while (extraNext < m_extra.size()) {
            uint32_t id = m_extra[extraNext++];
            if (overBudget()) {
                return none;
            }
            if (!dead(id) && entryMatches(matcher, id, foldScratch, pathScratch)) {
                return id;
            }
        }
        return none;
    };
    auto count = [&](uint32_t id) { (kind(id) == Kind::file ? totals.files : totals.folders) += 1; };

    const uint64_t wanted = descending ? UINT64_MAX : uint64_t(offset) + max;
    uint64_t seen = 0;
    uint32_t base = nextBase();
    uint32_t extra = nextExtra();
    while ((base != none || extra != none) && seen < wanted) {
        uint32_t id;
        if (extra == none || (base != none && less(base, extra))) {
            id = base;
            base = nextBase();
        } else {
            id = extra;
            extra = nextExtra();
        }
        ++seen;
        count(id);
        if (descending || seen > offset) {
            out.push_back(id);
        }
    }
    // The rest is only counted, for the totals.
    for (uint32_t id : { base, extra }) {
        if (id != none) {
            count(id);
        }
    }
    for (uint32_t id = nextBase(); id != none; id = nextBase()) {
        count(id);
    }
    for (uint32_t id = nextExtra(); id != none; id = nextExtra()) {
        count(id);
    }
    if (outcome != Outcome::done) {
        out.clear();
        totals = {};
        return outcome;
    }
    if (descending) {
        std::reverse(out.begin(), out.end());
        size_t skip = std::min<size_t>(offset, out.size());
        out.erase(out.begin(), out.begin() + long(skip));
        if (out.size() > max) {
            out.resize(max);
        }
    }
    return Outcome::done;
}

size_t Index::overheadBytes() const
{
    // Node sizes of the watch table are an estimate: a key, a value, a next pointer and the hash.
    size_t watches = m_watches.size() * (sizeof(void*) * 2 + sizeof(int) + sizeof(uint32_t) + sizeof(size_t))
        + m_watches.bucket_count() * sizeof(void*);
    return m_parent.capacity() * 4 + m_offset.capacity() * 4 + m_length.capacity() + m_flags.capacity()
        + m_children.capacity() * sizeof(m_children[0]) + (size_t(m_names.end()) - nameBytes())
        + m_extra.capacity() * 4 + m_slots.capacity() * 4 + m_pending.capacity() * 4
        + m_postStart.capacity() * 4 + m_postings.capacity() + watches;
}

} // namespace searchd
