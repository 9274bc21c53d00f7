// 1,000 saveData followed by queryallDataFromTable through the database thread, against the same
// statements run directly with the SQLite C API.
#include "benchmain.h"
#include "tools/database/database.h"
#include "tools/paths.h"

#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int rowCount = 1000;

Row sampleRow(int i)
{
    return Row { { "name", QString("entry %1").arg(i) }, { "ipaddress", "192.0.2.1" },
        { "mask", "255.255.255.0" }, { "gateway", "192.0.2.254" }, { "dns1", "192.0.2.53" }, { "dns2", "" } };
}

QCoro::Task<int> throughDatabaseThread()
{
    for (int i = 0; i < rowCount; ++i) {
        auto save = saveData(Context(), QStringLiteral("ipdata"), sampleRow(i));
        co_await std::move(save);
    }
    auto query = queryallDataFromTable(QStringLiteral("ipdata"));
    const QList<Row> rows = co_await std::move(query);
    co_return int(rows.size());
}

void BM_DatabaseThread(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        findPath(dir.path());
        QCoro::waitFor(dataBaseInit(Context()));
        state.ResumeTiming();
        const int rows = QCoro::waitFor(throughDatabaseThread());
        if (rows != rowCount) {
            state.SkipWithError("wrong row count");
        }
        state.PauseTiming();
        QCoro::waitFor(closeDatabase());
        state.ResumeTiming();
    }
}

void BM_DirectSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        findPath(dir.path());
        QCoro::waitFor(dataBaseInit(Context()));
        QCoro::waitFor(closeDatabase());
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(
            programPaths().databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        for (int i = 0; i < rowCount; ++i) {
            const Row row = sampleRow(i);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                "INSERT OR REPLACE INTO ipdata (dns1,dns2,gateway,ipaddress,mask,name) VALUES (?,?,?,?,?,?)",
                -1, &st, nullptr);
            int index = 1;
            for (const char* key : { "dns1", "dns2", "gateway", "ipaddress", "mask", "name" }) {
                const QByteArray text = row.value(key).toString().toUtf8();
                sqlite3_bind_text(st, index++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM ipdata", -1, &st, nullptr);
        QList<Row> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                row.insert(QString::fromUtf8(sqlite3_column_name(st, c)),
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            }
            rows.append(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(rows);
    }
}

BENCHMARK(BM_DatabaseThread)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
