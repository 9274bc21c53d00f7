// The desktop search engine on generated names (1,000,000 unless VARNEK_BENCH_NAMES says how many, in
// thousands of a folder each): building the index against updatedb, its memory beyond the names' own
// bytes at rest and at its peak, and a query of two terms returning 100 results through the client's
// calls, against plocate (its database built with updatedb over the same tree) in the same run; and the
// file search page from the Enter in its field to its first results painted. VARNEK_BENCH_LIBRARY
// names another build's client library (with its engine beside it) to compare with.
//
// The tree is made in a temporary folder ($TMPDIR, else /tmp) and removed at the end; making it takes
// a while.
#include "page/homepage/searchpage.h"
#include "searchengine/everything.h"
#include "searchengine/searchcontroller.h"
#include "theme/themedata.h"
#include "tools/paths.h"
#include "tools/platform/clock.h"

#include "index.h"
#include "protocol.h"
#include "runtime.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QString>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int folders = 1000;
constexpr int namesPerFolder = 1000;
const char* const termA = "report";
const char* const termB = "2023";

std::string g_tree;
std::string g_runtime;
std::string g_database;

const char* const words[] = { "report", "invoice", "budget", "photo", "scan", "letter", "notes", "draft",
    "summary", "backup", "project", "design", "meeting", "contract", "offer", "manual", "guide", "slides",
    "table", "chart", "image", "video", "music", "config", "setup", "install", "driver", "network", "server",
    "client", "router", "switch", "firewall", "script", "build", "release", "archive", "export", "import",
    "list", "plan", "schedule", "minutes", "agenda", "resume", "profile", "account", "order", "receipt",
    "ticket", "travel", "hotel", "flight", "map", "route", "survey", "result", "data", "sample", "test",
    "log", "trace", "dump", "patch", "update", "version", "license", "readme", "todo", "idea", "sketch",
    "logo", "icon", "banner", "poster", "flyer", "brochure", "catalog", "price", "quote", "estimate",
    "payment", "salary", "tax", "insurance", "medical", "school", "course", "lesson", "exam", "thesis",
    "paper", "article", "book", "chapter", "story", "poem", "recipe", "garden", "house", "car", "bike",
    "family", "friends", "holiday", "party", "wedding", "birthday", "album", "cover", "track", "mix", "demo",
    "final", "old", "new", "copy", "temp", "misc", "work", "home", "office", "team", "client", "vendor",
    "partner", "market", "sales", "support", "service", "product", "feature", "issue", "bug", "fix" };
const char* const extensions[] = { "txt", "pdf", "docx", "xlsx", "pptx", "jpg", "png", "mp4", "mp3", "zip",
    "log", "csv", "md", "json", "xml", "html", "cpp", "h", "py", "sh" };

std::string tempFolder(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

void makeTree()
{
    g_tree = tempFolder("varnek-bench");
    std::mt19937 random(42);
    auto word = [&] { return words[random() % std::size(words)]; };
    std::string name;
    for (int f = 0; f < folders; ++f) {
        std::string folder = g_tree + "/" + word() + "-" + std::to_string(f);
        mkdir(folder.c_str(), 0755);
        for (int n = 0; n < namesPerFolder; ++n) {
            name = folder + "/" + word() + "_" + word() + "_" + std::to_string(2000 + random() % 26) + "_"
                + std::to_string(random() % 1000) + "." + extensions[random() % std::size(extensions)];
            int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                close(fd);
            }
        }
    }
}

int run(std::vector<std::string> args, bool quiet = true)
{
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    int code = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &code, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return code;
}

struct Status {
    bool ready = false;
    uint64_t names = 0, overhead = 0, nameBytes = 0;
    pid_t pid = 0;
};

Status engineStatus()
{
    Status s;
    std::string path = g_runtime + "/varnek-searchd.socket";
    int fd = searchd::connectSocket(path);
    if (fd < 0) {
        return s;
    }
    ucred peer {};
    socklen_t size = sizeof peer;
    getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size);
    s.pid = peer.pid;
    const std::string framed = searchd::bareRequest(searchd::Op::status);
    searchd::writeFully(fd, framed.data(), framed.size());
    std::string reply;
    if (searchd::readMessage(fd, reply, 1 << 20)) {
        searchd::Reader r(reply);
        r.u32();
        s.ready = r.u32() == 1;
        s.names = r.u64();
        s.overhead = r.u64();
        s.nameBytes = r.u64();
    }
    close(fd);
    return s;
}

void stopEngine()
{
    std::string path = g_runtime + "/varnek-searchd.socket";
    int fd = searchd::connectSocket(path);
    if (fd >= 0) {
        const std::string framed = searchd::bareRequest(searchd::Op::quit);
        searchd::writeFully(fd, framed.data(), framed.size());
        close(fd);
    }
}

// A "Vm...:" line of a process's status, in KiB: VmRSS now, VmHWM at its peak.
long statusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return 0;
}

// The staged client library (and so the engine beside it), unless VARNEK_BENCH_LIBRARY names another
// build's, to compare with.
QString libraryPath()
{
    const QString other = qEnvironmentVariable("VARNEK_BENCH_LIBRARY");
    return other.isEmpty() ? QStringLiteral(VARNEK_STAGE_DIR "/Everything64.dll") : other;
}

Query twoTerms()
{
    Query query;
    query.search = QStringLiteral("%1 %2").arg(QLatin1String(termA), QLatin1String(termB));
    query.max = 100;
    query.sort = EverythingSort::nameAscending;
    query.requestFlags = searchPageRequestFlags();
    return query;
}

void BM_IndexBuild(benchmark::State& state)
{
    for (auto _ : state) {
        searchd::Index index({ g_tree });
        while (index.scanSome(std::chrono::milliseconds(1000))) { }
        state.counters["names"] = double(index.liveCount());
        state.counters["overhead_bytes_per_name"] = double(index.overheadBytes()) / double(index.liveCount());
        state.counters["name_bytes_per_name"] = double(index.nameBytes()) / double(index.liveCount());
    }
}

Query queryFor(const std::string& search)
{
    Query query = twoTerms();
    query.search = QString::fromStdString(search);
    return query;
}

void BM_EngineQuery(benchmark::State& state, std::string search)
{
    const Query query = queryFor(search);
    size_t results = 0;
    for (auto _ : state) {
        // As the search page does: the library opened for each search.
        auto client = Everything::fromLibraryPath(libraryPath());
        Results found = client->runQuery(query);
        results = size_t(found.items.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["results"] = double(results);
}

void BM_PlocateQuery(benchmark::State& state, std::string first, std::string second)
{
    for (auto _ : state) {
        run({ "plocate", "-d", g_database, "-i", "-b", "-l", "100", first, second });
    }
}

// A clock whose sleeps never end: the page's own first search stays out of the measurement.
class StillClock : public QObject, public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    QCoro::Task<void> sleep(std::chrono::milliseconds) override { co_await qCoro(this, &QObject::destroyed); }
};

void BM_SearchPageFirstResults(benchmark::State& state)
{
    findPath(QStringLiteral(VARNEK_STAGE_DIR));
    auto clock = std::make_shared<StillClock>();
    SearchPage page(QStringLiteral("%1 %2").arg(QLatin1String(termA), QLatin1String(termB)), clock);
    page.resize(1280, 720);
    page.show();
    QCoreApplication::processEvents();
    auto* field = page.findChild<QLineEdit*>(QStringLiteral("searchField"));
    auto* list = page.findChild<SearchResultList*>(QStringLiteral("searchResults"));
    for (auto _ : state) {
        Q_EMIT field->returnPressed();
        list->viewport()->repaint();
    }
    state.counters["rows"] = list->rowCount();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    applyTheme(app);
    benchmark::Initialize(&argc, argv);
    if (const char* names = std::getenv("VARNEK_BENCH_NAMES"); names && std::atol(names) >= 1000) {
        folders = int(std::atol(names) / namesPerFolder);
    }

    auto started = std::chrono::steady_clock::now();
    makeTree();
    std::printf("tree of %d names made in %.1f s at %s\n", folders * namesPerFolder + folders,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), g_tree.c_str());

    g_database = g_tree + ".plocate.db";
    started = std::chrono::steady_clock::now();
    int updated = run({ "updatedb", "-U", g_tree, "-o", g_database, "-l", "no", "--prunepaths", "",
        "--prunefs", "", "--prunenames", "" });
    std::printf("updatedb: exit %d, %.2f s\n", updated,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    // The staged engine, pointed at the tree, with a runtime folder of its own.
    g_runtime = tempFolder("varnek-bench-run");
    setenv("XDG_RUNTIME_DIR", g_runtime.c_str(), 1);
    setenv("VARNEK_SEARCHD_HOME", g_tree.c_str(), 1);
    started = std::chrono::steady_clock::now();
    Everything::fromLibraryPath(libraryPath())->runQuery(twoTerms());
    Status status;
    while (!(status = engineStatus()).ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double ready = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // At rest: a few queries later, once the build is long over.
    for (int i = 0; i < 20; ++i) {
        Everything::fromLibraryPath(libraryPath())
            ->runQuery(twoTerms());
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long rss = statusKiB(status.pid, "VmRSS");
    long peak = statusKiB(status.pid, "VmHWM");
    std::printf(
        "engine: %llu names indexed %.2f s after the first search; index %.1f bytes a name beyond the "
        "names' %.1f; engine resident %.1f bytes a name beyond the names (%.1f MiB), peak %.1f MiB = "
        "%.2f x resident\n",
        static_cast<unsigned long long>(status.names), ready, double(status.overhead) / double(status.names),
        double(status.nameBytes) / double(status.names),
        (double(rss) * 1024.0 - double(status.nameBytes)) / double(status.names), double(rss) / 1024.0,
        double(peak) / 1024.0, double(peak) / double(rss));

    // An answer listing every name, read whole; the engine's memory afterwards.
    {
        int fd = searchd::connectSocket(g_runtime + "/varnek-searchd.socket");
        searchd::QueryRequest request;
        searchd::Writer w;
        searchd::writeQuery(w, request);
        const std::string framed = w.framed();
        std::string reply;
        searchd::writeFully(fd, framed.data(), framed.size());
        searchd::readMessage(fd, reply, size_t(1) << 31);
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::printf("an answer of every name (%.1f MiB): engine resident %.1f MiB after it\n",
            double(reply.size()) / 1048576.0, double(statusKiB(status.pid, "VmRSS")) / 1024.0);
    }

    benchmark::RegisterBenchmark("IndexBuild", BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
    // Two terms that 100 names hold long before the end of the list, and two that few names hold, so
    // that every name is looked at.
    const std::string common = std::string(termA) + " " + termB;
    benchmark::RegisterBenchmark("EngineTwoTerms100", BM_EngineQuery, common)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlocateTwoTerms100", BM_PlocateQuery, termA, termB)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("EngineTwoTermsRare", BM_EngineQuery, "invoice 2001_99.")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlocateTwoTermsRare", BM_PlocateQuery, "invoice", "2001_99.")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SearchPageFirstResults", BM_SearchPageFirstResults)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    stopEngine();
    std::filesystem::remove_all(g_tree);
    std::filesystem::remove_all(g_runtime);
    std::filesystem::remove(g_database);
    return 0;
}
