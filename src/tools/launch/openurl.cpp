#include "tools/launch/openurl.h"

#include "tools/launch/launchforms.h"
#include "tools/platform/native.h"
#include "tools/shell/shell.h"

#include <QRegularExpression>

namespace {

const QString cannotOpen = QStringLiteral("无法打开");

// A host typed as an address keeps only what follows its first "http://" and then its "https://".
QString withoutPrefix(QString host)
{
    const qsizetype http = host.indexOf(QLatin1String("http://"));
    if (http >= 0) {
        host.remove(http, 7);
    }
    const qsizetype https = host.indexOf(QLatin1String("https://"));
    if (https >= 0) {
        host.remove(https, 8);
    }
    return host;
}

ShellOpener& shellOpener()
{
    static ShellOpener opener;
    return opener;
}

int defaultPort(const QString& scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

// Hands the address to the system's handler (the shell's open verb on Windows, the desktop's opener
// elsewhere) and waits for its answer.
QCoro::Task<bool> openWithSystem(QUrl url)
{
    UrlOpener opener = urlOpenerFor(url, hostOs);
    if (opener.shellOpen) {
        const QString address = url.toString(QUrl::FullyEncoded);
        co_return shellOpener() ? shellOpener()(address) : native::shellOpen(address);
    }
    try {
        Shell shell;
        shell.setEcho(false);
        auto run = shell.run(QList<Command> { std::move(opener.command) });
        co_await std::move(run);
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> openUrl(Context context, QString scheme, QString host, QString port)
{
    const QUrl url = loginUrl(scheme, host, port);
    if (!url.isValid()) {
        // Shown as asked for, so the user sees what could not be made into an address.
        QString asked = scheme + QStringLiteral("://") + withoutPrefix(host);
        if (!port.isEmpty()) {
            asked += u':' + port;
        }
        reportError(context, cannotOpen + asked);
        co_return;
    }
    auto opening = openWithSystem(url);
    if (!co_await std::move(opening)) {
        reportError(context, cannotOpen + url.toString());
    }
}

} // namespace

void setShellOpener(ShellOpener opener)
{
    shellOpener() = std::move(opener);
}

QUrl loginUrl(const QString& scheme, QString host, const QString& port)
{
    host = withoutPrefix(std::move(host));
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host, QUrl::StrictMode);
    if (!port.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool ok = false;
        const int number = port.toInt(&ok);
        if (!digits.match(port).hasMatch() || !ok || number < 1 || number > 65535) {
            return QUrl();
        }
        if (number != defaultPort(scheme)) {
            url.setPort(number);
        }
    }
    if (host.isEmpty() || url.host().isEmpty()) {
        return QUrl();
    }
    return url;
}

QCoro::Task<void> openHttpUrl(Context context, QString host, QString port)
{
    return openUrl(std::move(context), QStringLiteral("http"), std::move(host), std::move(port));
}

QCoro::Task<void> openHttpsUrl(Context context, QString host, QString port)
{
    return openUrl(std::move(context), QStringLiteral("https"), std::move(host), std::move(port));
}
