#include "index.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace searchd {

namespace {

constexpr uint32_t watchMask
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// The first eight bytes of a name, big-endian, so that comparing keys compares the names' starts.
uint64_t prefixKey(std::string_view text)
{
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
        key = (key << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
    }
    return key;
}

} // namespace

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
    m_watches.clear();
    m_parent.clear();
    m_offset.clear();
    m_length.clear();
    m_flags.clear();
    m_children.clear();
    m_names.clear();
    m_folded.clear();
    m_extra.clear();
    m_extraSorted = true;
    m_sorted = 0;
    m_live = m_dead = 0;
    m_slots.assign(1024, none);
    m_slotsUsed = 0;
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

void Index::appendPath(uint32_t id, std::string& out) const
{
    // Names from the entry up to its root, then written the other way round.
    uint32_t chain[256];
    size_t depth = 0;
    uint32_t at = id;
    while (m_parent[at] != none && depth < 256) {
        chain[depth++] = at;
        at = m_parent[at];
    }
    const Root* root = rootOf(at);
    out.append(root ? root->path : std::string(name(at)));
    while (depth > 0) {
        out.push_back('/');
        out.append(name(chain[--depth]));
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

size_t Index::hashOf(uint32_t parent, std::string_view name) const
{
    return std::hash<std::string_view>()(name) ^ (size_t(parent) * 0x9E3779B97F4A7C15ull);
}

uint32_t Index::lookup(uint32_t parent, std::string_view wanted) const
{
    size_t mask = m_slots.size() - 1;
    for (size_t at = hashOf(parent, wanted) & mask;; at = (at + 1) & mask) {
        uint32_t id = m_slots[at];
        if (id == none) {
            return none;
        }
        if (!dead(id) && m_parent[id] == parent && name(id) == wanted) {
            return id;
        }
    }
}

void Index::hashInsert(uint32_t id)
{
    if ((m_slotsUsed + 1) * 2 > m_slots.size()) {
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
    while (wanted < capacity) {
        wanted *= 2;
    }
    m_slots.assign(wanted, none);
    m_slotsUsed = 0;
    size_t mask = wanted - 1;
    for (uint32_t id = 0; id < m_parent.size(); ++id) {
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
    m_offset.push_back(uint32_t(m_names.size()));
    m_length.push_back(uint8_t(entryName.size()));
    m_flags.push_back(uint8_t(kind));
    m_children.push_back(0);
    m_names.append(entryName);
    m_names.push_back('\0');
    foldCaseInto(entryName, m_folded);
    m_folded.push_back('\0');
    if (parent != none) {
        ++m_children[parent];
    }
    m_extra.push_back(id);
    m_extraSorted = false;
    ++m_live;
    hashInsert(id);
    return id;
}

void Index::kill(uint32_t id)
{
    if (dead(id)) {
        return;
    }
    bool hadChildren = m_children[id] > 0;
    m_flags[id] |= deadBit;
    --m_live;
    ++m_dead;
    if (m_parent[id] != none) {
        --m_children[m_parent[id]];
    }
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
            m_flags[other] |= deadBit;
            --m_live;
            ++m_dead;
            --m_children[m_parent[other]];
        }
    }
    m_children[id] = 0;
}

void Index::readFolder(uint32_t id)
{
    if (dead(id)) {
        return;
    }
    std::string path = fullPath(id);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat st { };
    uint32_t root = id;
    while (m_parent[root] != none) {
        root = m_parent[root];
    }
    const Root* rootInfo = rootOf(root);
    // Other file systems mounted below a root are left out, as network shares and the like would make
    // a scan hang.
    if (fstat(fd, &st) != 0 || (rootInfo && st.st_dev != rootInfo->device)) {
        close(fd);
        return;
    }
    if (m_inotify >= 0 && !m_noWatchesLeft) {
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
    std::string_view fa(m_folded.data() + m_offset[a], m_length[a]);
    std::string_view fb(m_folded.data() + m_offset[b], m_length[b]);
    if (int c = fa.compare(fb)) {
        return c < 0;
    }
    if (int c = name(a).compare(name(b))) {
        return c < 0;
    }
    return fullPath(a) < fullPath(b);
}

void Index::sortExtra()
{
    if (m_extraSorted) {
        return;
    }
    auto removed = std::remove_if(m_extra.begin(), m_extra.end(), [this](uint32_t id) { return dead(id); });
    m_extra.erase(removed, m_extra.end());
    std::sort(m_extra.begin(), m_extra.end(), [this](uint32_t a, uint32_t b) { return less(a, b); });
    m_extraSorted = true;
}

void Index::maybeCompact()
{
    if (m_extra.size() > 4096 + m_sorted / 16 || m_dead > 4096 + m_live / 4) {
        compact();
    }
}

void Index::compact()
{
    // New ids in name order for the live entries; sorting (key, id) pairs keeps most comparisons on
    // integers.
    std::vector<std::pair<uint64_t, uint32_t>> keyed;
    keyed.reserve(m_live);
    for (uint32_t id = 0; id < m_parent.size(); ++id) {
        if (!dead(id)) {
            keyed.emplace_back(prefixKey({ m_folded.data() + m_offset[id], m_length[id] }), id);
        }
    }
    std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        return less(a.second, b.second);
    });
    std::vector<uint32_t> newId(m_parent.size(), none);
    for (uint32_t i = 0; i < keyed.size(); ++i) {
        newId[keyed[i].second] = i;
    }

    std::vector<uint32_t> parent(keyed.size()), offset(keyed.size()), children(keyed.size());
    std::vector<uint8_t> length(keyed.size()), flags(keyed.size());
    std::string names, folded;
    names.reserve(m_names.size() - m_dead);
    folded.reserve(m_folded.size() - m_dead);
    for (uint32_t i = 0; i < keyed.size(); ++i) {
        uint32_t old = keyed[i].second;
        parent[i] = m_parent[old] == none ? none : newId[m_parent[old]];
        offset[i] = uint32_t(names.size());
        length[i] = m_length[old];
        flags[i] = m_flags[old];
        children[i] = m_children[old];
        names.append(m_names, m_offset[old], size_t(m_length[old]) + 1);
        folded.append(m_folded, m_offset[old], size_t(m_length[old]) + 1);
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
    m_parent = std::move(parent);
    m_offset = std::move(offset);
    m_length = std::move(length);
    m_flags = std::move(flags);
    m_children = std::move(children);
    m_names = std::move(names);
    m_folded = std::move(folded);
    m_names.shrink_to_fit();
    m_folded.shrink_to_fit();
    m_sorted = uint32_t(m_parent.size());
    m_extra.clear();
    m_extra.shrink_to_fit();
    m_extraSorted = true;
    m_dead = 0;
    rehash(m_live * 2);
    // The build's scratch memory goes back to the system rather than staying with an idle engine.
    malloc_trim(0);
}

bool Index::entryMatches(
    const Matcher& matcher, uint32_t id, std::string& pathScratch, std::string& foldScratch) const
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
    return matcher.matches(name(id), { m_folded.data() + m_offset[id], m_length[id] });
}

std::vector<uint32_t> Index::query(
    const Matcher& matcher, uint32_t max, uint32_t offset, bool descending, Totals& totals)
{
    totals = {};
    sortExtra();
    std::string pathScratch, foldScratch;

    // Matches of the name-ordered part, found by looking for the required term through all names at
    // once; without one, every entry is tried.
    const std::string& haystack = matcher.options().matchCase ? m_names : m_folded;
    std::string_view required = matcher.options().matchPath ? std::string_view() : matcher.requiredTerm();
    const size_t sortedEnd = m_sorted < m_offset.size() ? m_offset[m_sorted] : m_names.size();
    uint32_t baseNext = 0;
    auto nextBase = [&]() -> uint32_t {
        while (baseNext < m_sorted) {
            uint32_t id = baseNext;
            if (!required.empty()) {
                const char* start = haystack.data() + m_offset[baseNext];
                const void* hit
                    = memmem(start, haystack.data() + sortedEnd - start, required.data(), required.size());
                if (!hit) {
                    baseNext = m_sorted;
                    return none;
                }
                size_t at = static_cast<const char*>(hit) - haystack.data();
                id = uint32_t(std::upper_bound(m_offset.begin(), m_offset.begin() + m_sorted, uint32_t(at))
                    - m_offset.begin() - 1);
            }
            baseNext = id + 1;
            if (!dead(id) && entryMatches(matcher, id, pathScratch, foldScratch)) {
                return id;
            }
        }
        return none;
    };
    size_t extraNext = 0;
    auto nextExtra = [&]() -> uint32_t {
        while (extraNext < m_extra.size()) {
            uint32_t id = m_extra[extraNext++];
            if (!dead(id) && entryMatches(matcher, id, pathScratch, foldScratch)) {
                return id;
            }
        }
        return none;
    };

    std::vector<uint32_t> out;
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
        (kind(id) == Kind::file ? totals.files : totals.folders) += 1;
        if (descending || seen > offset) {
            out.push_back(id);
        }
    }
    // The rest is only counted, for the totals.
    for (uint32_t id : { base, extra }) {
        if (id != none) {
            (kind(id) == Kind::file ? totals.files : totals.folders) += 1;
        }
    }
    for (uint32_t id = nextBase(); id != none; id = nextBase()) {
        (kind(id) == Kind::file ? totals.files : totals.folders) += 1;
    }
    for (uint32_t id = nextExtra(); id != none; id = nextExtra()) {
        (kind(id) == Kind::file ? totals.files : totals.folders) += 1;
    }
    if (descending) {
        std::reverse(out.begin(), out.end());
        size_t skip = std::min<size_t>(offset, out.size());
        out.erase(out.begin(), out.begin() + long(skip));
        if (out.size() > max) {
            out.resize(max);
        }
    }
    return out;
}

size_t Index::nameBytes() const
{
    size_t bytes = 0;
    for (uint32_t id = 0; id < m_length.size(); ++id) {
        if (!dead(id)) {
            bytes += m_length[id];
        }
    }
    return bytes;
}

size_t Index::overheadBytes() const
{
    // Node sizes of the watch table are an estimate: a key, a value, a next pointer and the hash.
    size_t watches = m_watches.size() * (sizeof(void*) * 2 + sizeof(int) + sizeof(uint32_t) + sizeof(size_t))
        + m_watches.bucket_count() * sizeof(void*);
    return m_parent.capacity() * 4 + m_offset.capacity() * 4 + m_length.capacity() + m_flags.capacity()
        + m_children.capacity() * 4 + (m_names.capacity() - nameBytes()) + m_folded.capacity()
        + m_extra.capacity() * 4 + m_slots.capacity() * 4 + m_pending.capacity() * 4 + watches;
}

} // namespace searchd
