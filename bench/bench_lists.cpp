// The saved-items lists at 10 and at 10,000 rows in each table: the first tab's lists (quick launch, IP
// favourites, notes) and the remote-tools tab's saved logins. Each sample is a fresh process (this
// program re-run as a child) over a database filled before the panels are made.
//
// A child reports:
// - first: from making the panels to their first frame with the rows read (the panels' reads are
//   followed by one more database job, whose answer means theirs have been handled; then the events
//   queued meanwhile run and the window is painted);
// - rss: resident memory at that moment;
// - per operation (add, edit, delete of one entry at the end, the start and the start of a list): the
//   time from the list's owner hearing the database's answer (its first signal of a changed row or of
//   a list read again) to the list painted again;
// - scroll: the slowest of 60 steps of 30 px down each list, each step painted at once.
//
// Rounds interleave the two sizes; figures are medians. "--runs N" sets the rounds (7).
#include "benchmain.h"
#include "page/homepage/ipset.h"
#include "page/homepage/qstart.h"
#include "page/homepage/todolist.h"
#include "page/terminalpage/termlist.h"
#include "theme/themedata.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/qstart.h"
#include "tools/controllers/startup.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/database/database.h"
#include "tools/paths.h"
#include "tools/registry.h"
#include "tools/todolist.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

void fill(const QString& file, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const char* statements[] = {
        "INSERT INTO qstart (name,path,icon,cmmd,back1) VALUES ('entry "
        "'||?1,'C:\\Tools\\tool'||?1||'.exe','','',"
        "'q'||?1)",
        "INSERT INTO ipdata (name,ipaddress,mask,gateway,dns1,dns2) VALUES ('office '||?1,'192.0.2.1',"
        "'255.255.255.0','192.0.2.254','192.0.2.53','')",
        "INSERT INTO termdata (name,icon,ip,port,username,password,protocol,back1) VALUES ('host '||?1,'',"
        "'192.0.2.10','22','root','','SSH','')",
        "INSERT INTO todolist (title,data) VALUES ('note '||?1,'[{\"insert\":\"重要数据,记得备份..\\n\"}]')",
    };
    for (const char* sql : statements) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        for (int i = 1; i <= rows; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// One database job that answers after everything issued before it.
void drainDatabase()
{
    QCoro::waitFor(deleteData(QStringLiteral("configdata"), { -1 }));
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void report(const char* name, double value)
{
    std::printf("figure %s %.3f\n", name, value);
    std::fflush(stdout);
}

// Runs an operation, then paints the list: the time from the moment the owner of the list hears the
// database's answer (its first signal of a changed row or a read list) to the list painted.
template <typename Operation> double afterAnswer(QAbstractScrollArea* list, Controller* owner, Operation op)
{
    QElapsedTimer timer;
    bool answered = false;
    const auto mark = [&]() {
        if (!answered) {
            answered = true;
            timer.start();
        }
    };
    const QMetaObject::Connection row = QObject::connect(owner, &Controller::rowAboutToChange, mark);
    const QMetaObject::Connection read = QObject::connect(owner, &Controller::updated, mark);
    op();
    settle();
    list->viewport()->repaint();
    QObject::disconnect(row);
    QObject::disconnect(read);
    return answered ? msSince(timer) : -1;
}

double slowestScrollStep(QAbstractScrollArea* list)
{
    double slowest = 0;
    for (int step = 0; step < 60; ++step) {
        QElapsedTimer timer;
        timer.start();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 30);
        list->viewport()->repaint();
        slowest = std::max(slowest, msSince(timer));
    }
    return slowest;
}

int child(int rows, const QString& kind)
{
    int argc = 1;
    char name[] = "bench_lists";
    char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    applyTheme(app);
    QTemporaryDir dir;
    findPath(dir.path());
    QCoro::waitFor(dataBaseInit(Context()));
    QCoro::waitFor(closeDatabase());
    fill(programPaths().databaseFile, rows);

    registerControllers();

    QElapsedTimer timer;
    timer.start();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    if (kind == "home") {
        layout->addWidget(new IpSetWindow(&window));
        layout->addWidget(new QstartWindow(&window));
        layout->addWidget(new TodoListWindow(&window));
    } else {
        layout->addWidget(new TermList(&window));
    }
    window.resize(1280, 720);
    window.show();
    drainDatabase();
    settle();
    window.repaint();
    report("first", msSince(timer));
    report("rss", residentKiB());

    const auto area = [&window](const char* name) {
        return window.findChild<QAbstractScrollArea*>(QString::fromLatin1(name));
    };
    if (kind == "home") {
        auto* qstart = Registry::find<Qstart>(Qstart::tag);
        QAbstractScrollArea* qstartList = area("qstartListArea");
        report("qstart-add",
            afterAnswer(qstartList, qstart, [&] { QCoro::waitFor(qstart->addEntry(Context())); }));
        const QVariant first = qstart->entries.first().value(QStringLiteral("id"));
        report("qstart-edit", afterAnswer(qstartList, qstart, [&] {
            QCoro::waitFor(qstart->saveEntry(Context(), first, { "edited", "p", "", "", "" }));
        }));
        report("qstart-delete",
            afterAnswer(qstartList, qstart, [&] { QCoro::waitFor(qstart->deleteEntry(first)); }));

        auto* ip = Registry::find<IpDataController>(IpDataController::tag);
        QAbstractScrollArea* ipList = area("favouriteList");
        const IpData form { std::nullopt, "new", "192.0.2.7", "255.255.255.0", "", "", "" };
        report(
            "ip-add", afterAnswer(ipList, ip, [&] { QCoro::waitFor(ip->saveFavourite(Context(), form)); }));
        const QVariant firstIp = ip->favourites.first().value(QStringLiteral("id"));
        report("ip-delete", afterAnswer(ipList, ip, [&] { QCoro::waitFor(ip->deleteFavourite(firstIp)); }));

        QAbstractScrollArea* notes = area("todoScroll");
        // The notes list tells its model through a Controller of its own.
        Controller* notesOwner = window.findChild<TodoListWindow*>()->findChild<Controller*>();
        report("notes-add", afterAnswer(notes, notesOwner, [&] {
            window.findChild<QToolButton*>(QStringLiteral("todoAdd"))->click();
            // The save, then whatever the list does after its answer.
            drainDatabase();
            settle();
            drainDatabase();
        }));
        double scroll = 0;
        for (QAbstractScrollArea* list : { qstartList, ipList, notes }) {
            scroll = std::max(scroll, slowestScrollStep(list));
        }
        report("scroll", scroll);
    } else {
        auto* terminal = Registry::find<TerminalController>(TerminalController::tag);
        QAbstractScrollArea* list = area("termListArea");
        report(
            "term-add", afterAnswer(list, terminal, [&] { QCoro::waitFor(terminal->addLogin(Context())); }));
        const Row first = terminal->termList.first();
        report("term-edit", afterAnswer(list, terminal, [&] {
            QCoro::waitFor(
                terminal->editLogin(Context(), first, { "edited", "", "192.0.2.10", "22", "root", "", "" }));
        }));
        report("term-delete", afterAnswer(list, terminal, [&] {
            QCoro::waitFor(terminal->deleteLogin(first.value(QStringLiteral("id"))));
        }));
        report("scroll", slowestScrollStep(list));
    }
    QCoro::waitFor(closeDatabase());
    return 0;
}

std::map<QString, double> measure(const QString& self, int rows, const QString& kind)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    process.setProcessEnvironment(environment);
    process.start(self, { "--child", QString::number(rows), kind });
    process.waitForFinished(600000);
    std::map<QString, double> figures;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("figure ")) {
            const QList<QByteArray> parts = line.split(' ');
            figures[QString::fromLatin1(parts.value(1))] = parts.value(2).toDouble();
        }
    }
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child") {
        return child(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    int runs = 7;
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs")); at >= 0) {
        runs = std::max(1, arguments.value(at + 1).toInt());
    }
    const QString self = QCoreApplication::applicationFilePath();
    const int sizes[] = { 10, 10000 };
    const QString kinds[] = { QStringLiteral("home"), QStringLiteral("remote") };
    std::map<std::pair<QString, int>, std::map<QString, std::vector<double>>> samples;
    for (int round = 0; round < runs; ++round) {
        for (int i = 0; i < 2; ++i) {
            const int rows = sizes[(i + round) % 2];
            for (const QString& kind : kinds) {
                for (const auto& [name, value] : measure(self, rows, kind)) {
                    samples[{ kind, rows }][name].push_back(value);
                }
            }
        }
    }
    for (const QString& kind : kinds) {
        const auto& small = samples[{ kind, 10 }];
        const auto& large = samples[{ kind, 10000 }];
        const double first10 = median(small.at("first")), first10k = median(large.at("first"));
        const double rss10 = median(small.at("rss")), rss10k = median(large.at("rss"));
        std::printf("%-6s first rows: %.1f ms at 10, %.1f ms at 10,000 (limit %.1f ms); resident memory "
                    "%.0f KiB at 10, %.0f KiB at 10,000, %.1f MB more (limit 40 MB)\n",
            qPrintable(kind), first10, first10k, 1.5 * first10 + 100, rss10, rss10k, (rss10k - rss10) / 1024);
        for (const auto& [name, values] : large) {
            if (name != "first" && name != "rss") {
                std::printf("%-6s at 10,000: %-14s %.2f ms (limit 16 ms; medians of %d)\n", qPrintable(kind),
                    qPrintable(name), median(values), runs);
            }
        }
    }
    return 0;
}
