#include "tools/ping.h"

#include "tools/ipcheck.h"

namespace {

bool isWholeNumber(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// A whole number within [low, high]; one too long for 64 bits counts as the largest there is.
bool inRange(const QString& text, qulonglong low, qulonglong high)
{
    bool ok = false;
    qulonglong value = text.toULongLong(&ok);
    if (!ok) {
        value = ~0ULL;
    }
    return value >= low && value <= high;
}

struct NumberCheck {
    const QString* text;
    qulonglong low;
    qulonglong high;
    QString notWhole;
    QString outOfRange;
};

} // namespace

QString timestampText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QString> checkPingOptions(const PingOptions& options)
{
    if (options.target.isEmpty()) {
        return QStringLiteral("目标地址不能为空!");
    }
    if (!options.source.isEmpty() && !isIPv4Address(options.source)) {
        return QStringLiteral("源IP地址格式错误!");
    }
    const NumberCheck checks[] = {
        { &options.size, 0, 65500, QStringLiteral("缓冲区大小必须是整数(0-65500)!"),
            QStringLiteral("缓冲区大小配置错误(0-65500)!") },
        { &options.ttl, 1, 255, QStringLiteral("TTL值必须是整数!(1-255)"),
            QStringLiteral("TTL值配置错误!(1-255)") },
        { &options.count, 1, 4294967295ULL, QStringLiteral("请求数量必须是整数!(1-4294967295)"),
            QStringLiteral("请求数量配置错误!(1-4294967295)") },
        { &options.timeout, 1, ~0ULL, QStringLiteral("超时时间必须是整数"),
            QStringLiteral("超时时间不能小于1") },
    };
    for (const NumberCheck& check : checks) {
        if (check.text->isEmpty()) {
            continue;
        }
        if (!isWholeNumber(*check.text)) {
            return check.notWhole;
        }
        if (!inRange(*check.text, check.low, check.high)) {
            return check.outOfRange;
        }
    }
    return std::nullopt;
}

std::optional<QString> PingLineHandler::handle(const QString& piece, const QString& timestamp)
{
    QStringList parts = (m_remainder + piece).split(u'\n');
    m_remainder = parts.takeLast();
    m_pending += parts;
    if (m_pending.isEmpty()) {
        return std::nullopt;
    }
    const QString stamp = timestamp + QStringLiteral("  ");
    QString text;
    const QString& first = m_pending.first();
    if (first.contains(u"正在 Ping") || first.contains(u"来自 ")) {
        text = stamp + m_pending.join(u'\n') + u'\n';
    } else {
        if (!piece.endsWith(u'\n')) {
            return std::nullopt;
        }
        for (const QString& line : m_pending) {
            if (!line.isEmpty()) {
                text += stamp + line + u'\n';
            }
        }
    }
    m_pending.clear();
    return text;
}
