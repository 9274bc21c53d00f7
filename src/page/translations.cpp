#include "page/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* loadQtTranslations(QCoreApplication& app)
{
    // Only the base module's file: the program uses no other Qt module with texts of its own, and the
    // file is mapped, not read, so this costs little at start-up.
    auto* translator = new QTranslator(&app);
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    const QString dirs[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        // A Windows installation ships the files beside the executable.
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
    };
    for (const QString& dir : dirs) {
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}
