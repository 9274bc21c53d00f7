#include "tools/notes/noterecovery.h"

#include "tools/desktop/logcategories.h"
#include "tools/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

QString noteRecoveryFile(const QVariant& id)
{
    // Only a stored note's number names a file: nothing else from the row reaches the path.
    bool isNumber = false;
    const qlonglong number = id.toLongLong(&isNumber);
    if (!isNumber) {
        return {};
    }
    return joinPath(
        { programPaths().workDir, QStringLiteral("recovery"), QStringLiteral("note-%1.json").arg(number) });
}

bool keepNoteDraft(const QVariant& id, const NoteDraft& draft)
{
    const QString path = noteRecoveryFile(id);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QJsonObject object { { QStringLiteral("title"), draft.title },
        { QStringLiteral("data"), draft.data } };
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The user's own text, kept as privately as the database.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!file.commit()) {
        qCWarning(
            lcDatabase, "the note's recovery copy could not be written: %s", qPrintable(file.errorString()));
        return false;
    }
    return true;
}

std::optional<NoteDraft> noteDraft(const QVariant& id)
{
    const QString path = noteRecoveryFile(id);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.read(64 * 1024 * 1024));
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    return NoteDraft { object.value(QStringLiteral("title")).toString(),
        object.value(QStringLiteral("data")).toString() };
}

void dropNoteDraft(const QVariant& id)
{
    if (const QString path = noteRecoveryFile(id); !path.isEmpty()) {
        QFile::remove(path);
    }
}
