// The engine's index: the names of every file and folder under its roots, kept in memory, sorted by
// name, fresh through inotify. Sizes and dates are not kept: they are read from the file system for
// the few results a query returns, so they are never stale and cost the index nothing.
//
// A query looks only at the names that can match: every name's folded trigrams (three bytes in a row)
// have posting lists of ids, delta-coded, so the candidates of a term are the names on the lists of
// its rarest trigrams. Trigrams rather than a suffix array: the lists cost a byte or two a trigram, a
// suffix array four bytes a character, and a term of three bytes or more already narrows the names to
// few. Ids are in name order, so the lists come out sorted and the first hits are the first results.
#pragma once

#include "matcher.h"
#include "protocol.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace searchd {

// Names one after another in blocks, each followed by a zero byte (so that no search finds text across
// two names). A name never straddles two blocks, so growing never copies the names stored before.
class NameStore {
public:
    static constexpr uint32_t blockBits = 22;
    static constexpr uint32_t blockSize = 1u << blockBits;

    uint32_t append(std::string_view name);
    const char* at(uint32_t position) const
    {
        return m_blocks[position >> blockBits].get() + (position & (blockSize - 1));
    }
    uint32_t end() const { return m_end; }
    void clear();
    size_t blockBytes() const { return m_blocks.size() * size_t(blockSize); }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    uint32_t m_end = 0;
};

// What a query may spend, and the flag that abandons it.
struct QueryLimits {
    uint64_t work = UINT64_MAX; // in names tried times terms, about
    const std::atomic<bool>* cancelled = nullptr;
};

class Index {
public:
    static constexpr uint32_t none = 0xFFFFFFFF;

    // roots: absolute folder paths.
    explicit Index(std::vector<std::string> roots);
    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // Forgets everything and queues the roots to be read again (at start, and when inotify lost events).
    void rescan();
    // Reads folders for about budget; true while folders are left to read.
    bool scanSome(std::chrono::milliseconds budget);
    bool scanning() const { return !m_pending.empty(); }
    // Every root was read to its end at least once.
    bool firstScanDone() const { return m_firstScanDone; }

    // The inotify descriptor to wait on (-1 when inotify is not to be had), and its events.
    int inotifyFd() const { return m_inotify; }
    void handleEvents();

    // Puts the names added since the last compaction in order; queries may run (at the same time,
    // from several threads) only between a prepare and the next change.
    void prepare();
    bool needsPrepare() const { return m_changed; }

    struct Totals {
        uint32_t files = 0;
        uint32_t folders = 0;
    };
    enum class Outcome { done, tooCostly, cancelled };
    using Limits = QueryLimits;
    // Ids of the matching live entries in name order (descending reverses it), offset skipped, at most
    // max; totals counts every match.
    Outcome query(const Matcher& matcher, uint32_t max, uint32_t offset, bool descending,
        std::vector<uint32_t>& out, Totals& totals, const Limits& limits = {}) const;

    std::string_view name(uint32_t id) const { return { m_names.at(m_offset[id]), m_length[id] }; }
    Kind kind(uint32_t id) const { return Kind(m_flags[id] & kindMask); }
    std::string fullPath(uint32_t id) const;
    // The folder that holds the entry.
    std::string folderPath(uint32_t id) const;
    // The entry's own metadata (not a link's target); paths longer than the system takes are walked
    // folder by folder.
    bool statEntry(uint32_t id, struct statx& st) const;

    size_t liveCount() const { return m_live; }
    // Bytes of the names themselves, and what the index holds beyond them.
    size_t nameBytes() const { return m_nameBytes; }
    size_t overheadBytes() const;

private:
    static constexpr uint8_t kindMask = 0x03;
    static constexpr uint8_t deadBit = 0x80;

    struct Root {
        std::string path;
        uint32_t id = none;
        dev_t device = 0;
    };
    // An open folder on the way down from a root, kept for the next folder read below it.
    struct OpenFolder {
        uint32_t id;
        int fd; // -1 past the depth kept open
        dev_t device;
        ino_t inode;
    };

    bool dead(uint32_t id) const { return m_flags[id] & deadBit; }
    uint32_t add(uint32_t parent, std::string_view name, Kind kind);
    void kill(uint32_t id);
    void readFolder(uint32_t id);
    int openFolder(uint32_t id);
    void closeFolders(size_t keep);
    void compact();
    void maybeCompact();
    bool less(uint32_t a, uint32_t b) const;
    uint32_t lookup(uint32_t parent, std::string_view name);
    void hashInsert(uint32_t id);
    void rehash(size_t capacity);
    size_t hashOf(uint32_t parent, std::string_view name) const;
    const Root* rootOf(uint32_t id) const;
    void chainOf(uint32_t id, std::vector<uint32_t>& chain) const;
    void appendPath(uint32_t id, std::string& out) const;
    bool entryMatches(
        const Matcher& matcher, uint32_t id, std::string& foldScratch, std::string& pathScratch) const;
    void buildPostings();
    uint32_t bucketOf(const char* trigram) const;

    std::vector<Root> m_roots;
    int m_inotify = -1;

    // One slot per entry, alive or dead; ids [0, m_sorted) are laid out in name order.
    std::vector<uint32_t> m_parent;
    std::vector<uint32_t> m_offset;
    std::vector<uint8_t> m_length;
    std::vector<uint8_t> m_flags;
    // Live children of a folder; a folder with more than the counter holds is taken to have some until
    // it goes.
    static constexpr uint16_t childrenUnknown = 0xFFFF;
    std::vector<uint16_t> m_children;
    NameStore m_names;
    uint32_t m_sorted = 0;
    std::vector<uint32_t> m_extra; // ids from m_sorted on, alive or dead; in name order once prepared
    size_t m_extraSorted = 0; // m_extra's first entries that are in order
    bool m_changed = false; // since the last prepare
    size_t m_live = 0;
    size_t m_nameBytes = 0; // of the live names
    size_t m_dead = 0;

    // Trigram buckets over ids [0, m_sorted): bucket b's list is m_postings[m_postStart[b],
    // m_postStart[b + 1]).
    uint32_t m_bucketBits = 0;
    std::vector<uint32_t> m_postStart;
    std::vector<uint8_t> m_postings;

    std::vector<uint32_t> m_slots; // (parent, name) -> id of those from m_sorted on, open addressing
    size_t m_slotsUsed = 0;
    bool m_hashed = false; // every entry from m_sorted on is in m_slots
    std::unordered_map<int, uint32_t> m_watches; // inotify watch -> folder id
    std::vector<uint32_t> m_pending; // folders to read
    std::vector<OpenFolder> m_open; // the folders from a root down to the last one read
    bool m_firstScanDone = false;
    bool m_noWatchesLeft = false;
};

} // namespace searchd
