// The engine's index: the names of every file and folder under its roots, kept in memory, sorted by
// name, fresh through inotify. Sizes and dates are not kept: they are read from the file system for
// the few results a query returns, so they are never stale and cost the index nothing.
#pragma once

#include "matcher.h"
#include "protocol.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace searchd {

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

    struct Totals {
        uint32_t files = 0;
        uint32_t folders = 0;
    };
    // Ids of the matching live entries in name order (descending reverses it), offset skipped, at most
    // max; totals counts every match.
    std::vector<uint32_t> query(
        const Matcher& matcher, uint32_t max, uint32_t offset, bool descending, Totals& totals);

    std::string_view name(uint32_t id) const { return { m_names.data() + m_offset[id], m_length[id] }; }
    Kind kind(uint32_t id) const { return Kind(m_flags[id] & kindMask); }
    std::string fullPath(uint32_t id) const;
    // The folder that holds the entry.
    std::string folderPath(uint32_t id) const;

    size_t liveCount() const { return m_live; }
    // Bytes of the names themselves, and what the index holds beyond them.
    size_t nameBytes() const;
    size_t overheadBytes() const;

private:
    static constexpr uint8_t kindMask = 0x03;
    static constexpr uint8_t deadBit = 0x80;

    struct Root {
        std::string path;
        uint32_t id = none;
        dev_t device = 0;
    };

    bool dead(uint32_t id) const { return m_flags[id] & deadBit; }
    uint32_t add(uint32_t parent, std::string_view name, Kind kind);
    void kill(uint32_t id);
    void readFolder(uint32_t id);
    void compact();
    void maybeCompact();
    bool less(uint32_t a, uint32_t b) const;
    void sortExtra();
    uint32_t lookup(uint32_t parent, std::string_view name) const;
    void hashInsert(uint32_t id);
    void rehash(size_t capacity);
    size_t hashOf(uint32_t parent, std::string_view name) const;
    const Root* rootOf(uint32_t id) const;
    void appendPath(uint32_t id, std::string& out) const;
    bool entryMatches(
        const Matcher& matcher, uint32_t id, std::string& pathScratch, std::string& foldScratch) const;

    std::vector<Root> m_roots;
    int m_inotify = -1;

    // One slot per entry, alive or dead; ids [0, m_sorted) are laid out in name order.
    std::vector<uint32_t> m_parent;
    std::vector<uint32_t> m_offset;
    std::vector<uint8_t> m_length;
    std::vector<uint8_t> m_flags;
    std::vector<uint32_t> m_children; // live children of a folder
    // Each name followed by a zero byte, so that no search finds text across two names.
    std::string m_names;
    std::string m_folded;
    uint32_t m_sorted = 0;
    std::vector<uint32_t> m_extra; // ids from m_sorted on, alive or dead, in name order once sorted
    bool m_extraSorted = true;
    size_t m_live = 0;
    size_t m_dead = 0;

    std::vector<uint32_t> m_slots; // (parent, name) -> id, open addressing
    size_t m_slotsUsed = 0;
    std::unordered_map<int, uint32_t> m_watches; // inotify watch -> folder id
    std::vector<uint32_t> m_pending; // folders to read
    bool m_firstScanDone = false;
    bool m_noWatchesLeft = false;
};

} // namespace searchd
