#include "tools/imports/logins.h"

QString loginIdentity(const QString& protocol, const QString& host, const QString& port, const QString& user)
{
    const QString upper = protocol.toUpper();
    QString filled = port;
    if (filled.isEmpty()) {
        filled = upper == u"SSH" ? QStringLiteral("22")
            : upper == u"TELNET" ? QStringLiteral("23")
                                 : QString();
    }
    // The unit separator cannot be typed into any of the fields.
    return QStringList { upper, host.toLower(), filled, user }.join(QChar(0x1f));
}

bool isImportablePort(const QString& port)
{
    bool ok = false;
    const int value = port.toInt(&ok);
    return ok && value >= 1 && value <= 65535 && port == QString::number(value);
}

QString importReport(int added, int skipped, const QStringList& problems)
{
    // A dialog, not a log: a few lines say enough about a file full of bad entries.
    constexpr int shownProblems = 10;
    QString text = QStringLiteral("导入完成: 新增%1个, 跳过%2个已存在的.").arg(added).arg(skipped);
    if (!problems.isEmpty()) {
        text += QStringLiteral("\n未导入%1个:\n").arg(problems.size())
            + problems.mid(0, shownProblems).join(u'\n');
        if (problems.size() > shownProblems) {
            text += QStringLiteral("\n……");
        }
    }
    return text;
}
