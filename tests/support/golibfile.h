#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The native library this build made: the file the test target was given, the staged copy, or the
// build's own file. Empty when it is not built.
inline QString builtGolibFile()
{
    QStringList candidates;
#ifdef VARNEK_GOLIB_FILE
    candidates << QStringLiteral(VARNEK_GOLIB_FILE);
#endif
    const QString bin = QCoreApplication::applicationDirPath();
    candidates << bin + "/../stage/golib/golib.a" << bin + "/../native/golib/libgolib.so";
    for (const QString& candidate : candidates) {
        if (QFile::exists(candidate)) {
            return QFileInfo(candidate).canonicalFilePath();
        }
    }
    return {};
}
