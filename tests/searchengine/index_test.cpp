// The engine's index in this process: what it reads from awkward trees, and what a query may cost.
#include "index.h"
#include "matcher.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void touch(const std::string& path)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
    }
}

void scanAll(searchd::Index& index)
{
    while (index.scanSome(std::chrono::milliseconds(100))) { }
    index.prepare();
}

// Full paths of every entry that the search finds.
std::multiset<std::string> found(
    const searchd::Index& index, const std::string& search = {}, searchd::MatchOptions options = {})
{
    searchd::Matcher matcher(search, options);
    std::vector<uint32_t> ids;
    searchd::Index::Totals totals;
    index.query(matcher, 0xFFFFFFFF, 0, false, ids, totals);
    std::multiset<std::string> out;
    for (uint32_t id : ids) {
        out.insert(index.fullPath(id));
    }
    return out;
}

// Runs body in a child process (one that may drop its rights or get mounts of its own); its exit
// code, 77 when the child could not set itself up.
int inChild(const std::function<int()>& body)
{
    pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

class IndexTest : public ::testing::Test {
protected:
    void SetUp() override { mkdir(root.c_str(), 0755); }
    QTemporaryDir dir;
    // A root of a name that no search here finds.
    std::string root = dir.path().toStdString() + "/top";
};

} // namespace

TEST_F(IndexTest, CandidatesFromTheTrigramsFindWhatAScanFinds)
{
    // Names where the terms sit at the start, the end, across case and in non-ASCII text, and names
    // that share trigrams with the terms without holding them.
    for (const char* name : { "Report-2023.txt", "report", "xreportx", "rep_ort", "2023report", "REPORT.md",
             "repo", "ort", "Äpfel-REPORT", "年度报告2023", "报告", "ab", "abc", "xabcx" }) {
        touch(root + "/" + name);
    }
    mkdir((root + "/sub").c_str(), 0755);
    touch(root + "/sub/report-deep");
    searchd::Index index({ root });
    scanAll(index);
    auto names = [&](const std::string& search, searchd::MatchOptions options = {}) {
        std::set<std::string> out;
        for (const std::string& path : found(index, search, options)) {
            out.insert(path.substr(path.rfind('/') + 1));
        }
        return out;
    };
    using Names = std::set<std::string>;
    EXPECT_EQ(names("report 2023"), (Names { "Report-2023.txt", "2023report" }));
    EXPECT_EQ(names("REPORT"),
        (Names { "Report-2023.txt", "report", "xreportx", "2023report", "REPORT.md", "Äpfel-REPORT",
            "report-deep" }));
    EXPECT_EQ(names("report", { .matchCase = true }),
        (Names { "report", "xreportx", "2023report", "report-deep" }));
    EXPECT_EQ(names("报告"), (Names { "年度报告2023", "报告" }));
    EXPECT_EQ(names("äpfel"), Names { "Äpfel-REPORT" });
    EXPECT_EQ(names("abc|repo !report"), (Names { "abc", "xabcx", "repo" }));
    EXPECT_EQ(names("ab"), (Names { "ab", "abc", "xabcx" }));
    EXPECT_EQ(names("sub deep", { .matchPath = true }), (Names { "report-deep" }));
    EXPECT_EQ(names("missing"), Names {});

    // Names added after the lists were made are found the same way, and in name order with the rest.
    ASSERT_GE(index.inotifyFd(), 0);
    touch(root + "/report-late");
    for (int i = 0; i < 1000 && names("late").empty(); ++i) {
        usleep(5000);
        index.handleEvents();
        index.prepare();
    }
    searchd::Matcher matcher("report", {});
    std::vector<uint32_t> ids;
    searchd::Index::Totals totals;
    index.query(matcher, 3, 1, false, ids, totals);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(index.name(ids[0]), "report");
    EXPECT_EQ(index.name(ids[1]), "Report-2023.txt");
    EXPECT_EQ(index.name(ids[2]), "report-deep");
    EXPECT_EQ(totals.files, 8u);
}

TEST_F(IndexTest, QueryStopsAtItsWorkBoundAndWhenAbandoned)
{
    for (int i = 0; i < 5000; ++i) {
        touch(root + "/file-" + std::to_string(i));
    }
    searchd::Index index({ root });
    scanAll(index);
    searchd::Matcher matcher("file", {});
    std::vector<uint32_t> ids;
    searchd::Index::Totals totals;
    EXPECT_EQ(index.query(matcher, 100, 0, false, ids, totals, { 1000, nullptr }),
        searchd::Index::Outcome::tooCostly);
    EXPECT_TRUE(ids.empty());
    std::atomic<bool> cancelled { true };
    EXPECT_EQ(index.query(matcher, 100, 0, false, ids, totals, { UINT64_MAX, &cancelled }),
        searchd::Index::Outcome::cancelled);
    cancelled = false;
    EXPECT_EQ(index.query(matcher, 100, 0, false, ids, totals, { UINT64_MAX, &cancelled }),
        searchd::Index::Outcome::done);
    EXPECT_EQ(ids.size(), 100u);
    EXPECT_EQ(totals.files, 5000u);
}

TEST_F(IndexTest, LinksAndBindMountsBackUpTheTreeAreNotFollowed)
{
    mkdir((root + "/a").c_str(), 0755);
    mkdir((root + "/a/b").c_str(), 0755);
    touch(root + "/a/b/leaf");
    symlink("../..", (root + "/a/b/up").c_str());
    mkdir((root + "/a/b/loop").c_str(), 0755);
    int code = inChild([&] {
        // A mount of the tree's own top inside it, in a mount namespace of this child only.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount(root.c_str(), (root + "/a/b/loop").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 77;
        }
        searchd::Index index({ root });
        scanAll(index);
        // The mount point and the link are names of their own; nothing is read twice.
        auto all = found(index);
        return all.size() == 6 && all.count(root + "/a/b/leaf") == 1 && all.count(root + "/a/b/loop") == 1
                && all.count(root + "/a/b/up") == 1
            ? 0
            : 1;
    });
    if (code == 77) {
        GTEST_SKIP() << "needs the right to make a mount namespace";
    }
    EXPECT_EQ(code, 0);
}

TEST_F(IndexTest, UnreadableFolderKeepsItsNameAndTheRestIsRead)
{
    chmod(dir.path().toUtf8().constData(), 0755);
    mkdir((root + "/closed").c_str(), 0755);
    touch(root + "/closed/secret");
    chmod((root + "/closed").c_str(), 0);
    mkdir((root + "/open").c_str(), 0755);
    touch(root + "/open/visible");
    int code = inChild([&] {
        // Root reads any folder: the child reads as nobody.
        if (getuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) {
            return 77;
        }
        searchd::Index index({ root });
        scanAll(index);
        auto all = found(index);
        return all
                == std::multiset<std::string> { root, root + "/closed", root + "/open",
                       root + "/open/visible" }
            ? 0
            : 1;
    });
    chmod((root + "/closed").c_str(), 0755);
    ASSERT_NE(code, 77);
    EXPECT_EQ(code, 0);
}
