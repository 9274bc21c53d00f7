#pragma once

#include "tools/database/database.h"

#include <QString>
#include <QVariant>

// One note, a row of "todolist". A default-constructed note is the new note the list adds.
struct Todolist {
    static inline const QString table = QStringLiteral("todolist");

    QVariant id; // null until the note is stored
    QString title = QStringLiteral("新建项目");
    // The body as a Delta (see tools/notes/deltaconvert.h); "\n" here is JSON's escape, two characters.
    QString data = QStringLiteral(R"([{"insert":"重要数据,记得备份..\n"}])");

    // The row to store: back1 and back2 are left out, so they stay null.
    Row toMap() const
    {
        return { { QStringLiteral("id"), id }, { QStringLiteral("title"), title },
            { QStringLiteral("data"), data } };
    }
};
