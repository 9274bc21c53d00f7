#pragma once

#include "tools/context.h"
#include "tools/controller.h"
#include "tools/database/database.h"

#include <QCoro/QCoroTask>

// The five texts of a quick-launch entry as the edit dialog hands them back.
struct QstartData {
    QString name;
    QString path;
    QString icon;
    QString back1;
    QString cmmd;
};

// The quick-launch entries of the "qstart" table. Signals "qslist" whenever the list was read again; an
// add, edit or delete changes its one row in the list (rowChanged) once the database has it.
class Qstart : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("qstart");
    static inline const QString table = QStringLiteral("qstart");
    // The update identifier of the list.
    static inline const QString listId = QStringLiteral("qslist");
    static inline const QString newName = QStringLiteral("新建项目");
    static inline const QString notFound = QStringLiteral("未找到快速启动项,请检查快速启动命令是否正确");

    explicit Qstart(QObject* parent = nullptr);

    // The entries as last read, in the table's order; one placeholder row until the first read ends.
    QList<Row> entries;

    // Reads every entry again and signals "qslist".
    QCoro::Task<void> initDataList();

    // Stores a new empty entry "新建项目" (the database gives it an id); the list gains that row.
    QCoro::Task<void> addEntry(Context context);
    // Replaces the stored entry of this id with the edited texts (back2 becomes null), in the list too.
    QCoro::Task<void> saveEntry(Context context, QVariant id, QstartData edited);
    // Deletes the entry of this id, from the list too.
    QCoro::Task<void> deleteEntry(QVariant id);

    // Starts an entry: its path with its launch arguments. Returns at once; the runner reports failures.
    void start(Context context, const Row& entry);

    // The first entry whose quick command is exactly this text (case counts), or null.
    const Row* findQuickCommand(const QString& command) const;

private:
    QCoro::Task<void> store(Context context, Row row);
};
