#pragma once

#include "fakes.h"
#include "programstate.h"
#include "testutil.h"
#include "tools/controllers/qstart.h"
#include "tools/database/database.h"
#include "tools/registry.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The one Qstart over a real database in the test's working directory; the stand-in programs are first
// on PATH.
class QstartTest : public VarnekTest {
protected:
    void SetUp() override
    {
        startDatabase();
        controller = Registry::put<Qstart>(Qstart::tag);
    }

    static QList<Row> storedRows() { return runTask(queryallDataFromTable(Qstart::table)); }

    // Stores an entry with these columns, then reads the list again.
    void addStored(const QString& name, const QString& path, const QString& back1, const QString& cmmd = {})
    {
        Row row;
        row.insert("id", QVariant());
        row.insert("name", name);
        row.insert("path", path);
        row.insert("icon", QString());
        row.insert("back1", back1);
        row.insert("cmmd", cmmd);
        runTask(saveData({}, Qstart::table, row));
        runTask(controller->initDataList());
    }

    FakePrograms fakes;
    Qstart* controller = nullptr;
};
