#include "searchengine/fileicon.h"

#include <QFile>
#include <QHash>

namespace {

// Extension -> type, read from the table built into the program at its first use.
const QHash<QString, QString>& extensionTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        QFile file(QStringLiteral(":/searchengine/mime.types"));
        if (!file.open(QIODevice::ReadOnly)) {
            return out;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& raw : lines) {
            const QByteArray line = raw.simplified();
            if (line.isEmpty() || line.startsWith('#')) {
                continue;
            }
            const QList<QByteArray> words = line.split(' ');
            const QString type = QString::fromLatin1(words[0]);
            for (qsizetype i = 1; i < words.size(); ++i) {
                out.insert(QString::fromLatin1(words[i]).toLower(), type);
            }
        }
        return out;
    }();
    return table;
}

struct IconRule {
    const char* mimeType;
    const char* icon;
};

// Material glyphs for the kinds of file the result list tells apart.
constexpr IconRule iconRules[] = {
    { "application/msword", "description" },
    { "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "description" },
    { "application/pdf", "picture_as_pdf" },
    { "text/plain", "text_snippet" },
    { "application/vnd.ms-powerpoint", "slideshow" },
    { "application/vnd.openxmlformats-officedocument.presentationml.presentation", "slideshow" },
    { "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "table_chart" },
    { "application/vnd.ms-excel", "table_chart" },
    { "application/x-rar-compressed", "folder_zip" },
    { "application/zip", "folder_zip" },
    { "application/x-tar", "folder_zip" },
    { "application/x-msdownload", "terminal" },
    { "application/x-ms-shortcut", "shortcut" },
    { "image/jpeg", "image" },
    { "image/bmp", "image" },
    { "image/gif", "image" },
    { "image/png", "image" },
    { "image/x-icon", "image" },
    { "video/mp4", "movie" },
    { "video/x-matroska", "movie" },
    { "audio/mpeg", "audiotrack" },
    { "audio/x-flac", "audiotrack" },
};

} // namespace

QString mimeTypeForFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString key = (dot < 0 || dot == fileName.size() - 1) ? fileName : fileName.mid(dot + 1);
    return extensionTable().value(key.toLower());
}

QString fileIconName(const QString& fullPath)
{
    const qsizetype slash = std::max(fullPath.lastIndexOf(u'/'), fullPath.lastIndexOf(u'\\'));
    const QString type = mimeTypeForFileName(fullPath.mid(slash + 1));
    for (const IconRule& rule : iconRules) {
        if (type == QLatin1String(rule.mimeType)) {
            return QLatin1String(rule.icon);
        }
    }
    return QStringLiteral("insert_drive_file");
}

QString folderIconName()
{
    return QStringLiteral("folder");
}
