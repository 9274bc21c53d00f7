// Ping's output in both forms: whatever bytes arrive, and however they are cut, the reader gives the
// same text, the Linux form hands out whole lines only, the line handler takes every piece, the
// statistics parser finds either numbers or "null", the graph's series counts the same replies
// from the pieces as from the whole, with statistics that hold together, and the Linux form's lines
// are all Chinese.

#include "common/fuzzsupport.h"
#include "tools/ping.h"
#include "tools/pingseries.h"
#include "tools/platform/pingform.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace {

bool isNumberOrNull(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^(?:null|\d+)\z)"));
    return number.match(text).hasMatch();
}

void check(Os os, QByteArrayView bytes, std::size_t cut)
{
    PingOutputReader whole(os);
    const QString expected = whole.read(bytes) + whole.finish();

    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    PingSeries wholeSeries;
    wholeSeries.start(start);
    wholeSeries.read(expected, start);
    PingSeries series;
    series.start(start);

    PingOutputReader pieces(os);
    PingLineHandler handler;
    QString text;
    for (QByteArrayView piece : { bytes.first(qsizetype(cut)), bytes.sliced(qsizetype(cut)) }) {
        const QString decoded = pieces.read(piece);
        if (os == Os::Linux) {
            FUZZ_ASSERT(decoded.isEmpty() || decoded.endsWith(QStringLiteral("\r\n")));
        }
        handler.handle(decoded, QStringLiteral("2026-01-01 09:00:00"));
        series.read(decoded, start);
        text += decoded;
    }
    const QString rest = pieces.finish();
    handler.handle(rest, QStringLiteral("2026-01-01 09:00:00"));
    series.read(rest, start);
    FUZZ_ASSERT(text + rest == expected);
    if (os == Os::Linux) {
        // Only the Windows form's Chinese lines come out: no line of iputils' own English.
        for (const QString& line : expected.split(QStringLiteral("\r\n"))) {
            FUZZ_ASSERT(line.isEmpty()
                || std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() >= 0x80; }));
        }
    }

    const PingStatisticsSoFar& s = series.statistics();
    FUZZ_ASSERT(s.sent == wholeSeries.statistics().sent && s.received == wholeSeries.statistics().received);
    FUZZ_ASSERT(s.timed <= s.received && s.received <= s.sent);
    FUZZ_ASSERT(s.timed == 0 || (s.minimum <= s.average && s.average <= s.maximum && s.jitter >= 0));
    FUZZ_ASSERT(series.csv().count("\r\n") == qsizetype(series.samples().size()) + 1);

    const PingStatistics statistics = parsePingStatistics(expected);
    FUZZ_ASSERT(isNumberOrNull(statistics.sent));
    FUZZ_ASSERT(isNumberOrNull(statistics.received));
    FUZZ_ASSERT(isNumberOrNull(statistics.average));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte says where the output is cut in two.
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const std::size_t cut = bytes.isEmpty() ? 0 : data[0] % std::size_t(bytes.size() + 1);
    check(Os::Windows, bytes, cut);
    check(Os::Linux, bytes, cut);
    return 0;
}
