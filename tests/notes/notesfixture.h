#pragma once

#include "hosttest.h"
#include "page/app.h"
#include "page/layout/router.h"
#include "page/route.h"
#include "testutil.h"
#include "tools/context.h"
#include "tools/database/database.h"
#include "tools/paths.h"
#include "tools/registry.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A fresh working directory with its database, a shown host window for pages and dialogs, and the
// program's named pages.
class NotesFixture : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        registerRoutes();
    }

    static QList<Row> notes() { return runTask(queryallDataFromTable(QStringLiteral("todolist"))); }

    static void store(const Row& row) { runTask(saveData(Context(), QStringLiteral("todolist"), row)); }

    // Closed pages and dialogs awaiting their deletion are gone first, so they are never found.
    template <typename T> T* find(const QString& name) const
    {
        flushDeletes();
        return host->findChild<T*>(name);
    }
};

// A readable dump of everything a document's look depends on: each line's format and list place, and
// each run's text and format. Two documents look the same when their dumps are equal.
inline QString formatDump(const QTextFormat& format)
{
    QStringList parts;
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex) {
            continue;
        }
        const QVariant& v = it.value();
        QString value;
        if (v.typeId() == QMetaType::QBrush) {
            value = v.value<QBrush>().color().name(QColor::HexArgb);
        } else if (v.typeId() == QMetaType::QStringList) {
            value = v.toStringList().join(u'|');
        } else {
            value = v.toString();
        }
        parts << QStringLiteral("%1=%2").arg(it.key(), 0, 16).arg(value);
    }
    return parts.join(u' ');
}

inline std::string documentDump(const QTextDocument& doc)
{
    QString out;
    QList<const QTextList*> lists;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out += QStringLiteral("line [%1]").arg(formatDump(block.blockFormat()));
        if (const QTextList* list = block.textList()) {
            if (!lists.contains(list)) {
                lists << list;
            }
            out += QStringLiteral(" list#%1 item %2 [%3]")
                       .arg(lists.indexOf(list))
                       .arg(list->itemNumber(block))
                       .arg(formatDump(list->format()));
        }
        out += u'\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            out += QStringLiteral("  \"%1\" [%2]\n")
                       .arg(it.fragment().text(), formatDump(it.fragment().charFormat()));
        }
    }
    return out.toStdString();
}
