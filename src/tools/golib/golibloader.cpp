#include "tools/golib/golibloader.h"

#include <QDir>
#include <QMutexLocker>

#include <algorithm>
#include <iterator>

namespace {

// The library's C interface (native/golib/golib.h is its reference).
struct NetCardInfoResult {
    const char* text;
};
using GetNetCardInfoFn = NetCardInfoResult (*)();
using TwoTextFn = const char* (*)(const char*, const char*);
using OneTextFn = const char* (*)(const char*);

// First byte of an error result of the cipher entries; never the first byte of UTF-8 text.
constexpr unsigned char errorMark = 0xFF;

const char* const entryNames[]
    = { "GetNetCardInfo", "MakeIpTable", "IpCompare", "AesEncryptCBC", "AesDecryptCBC" };

QString copyResult(const char* result, const char* entryName)
{
    if (!result) {
        throw GolibError(QStringLiteral("golib: %1 returned no result").arg(QLatin1String(entryName)));
    }
    return QString::fromUtf8(result);
}

QString copyCipherResult(const char* result, const char* entryName)
{
    if (result && static_cast<unsigned char>(result[0]) == errorMark) {
        throw GolibError(QStringLiteral("golib: %1 failed: %2")
                             .arg(QLatin1String(entryName), QString::fromUtf8(result + 1)),
            GolibError::Reason::Refused);
    }
    return copyResult(result, entryName);
}

} // namespace

GolibError::GolibError(const QString& message, Reason reason)
    : std::runtime_error(message.toStdString())
    , m_reason(reason)
{
}

GolibLoader::GolibLoader()
    : GolibLoader(QStringLiteral("golib/golib.a"))
{
}

GolibLoader::GolibLoader(QString fileName)
    : m_fileName(std::move(fileName))
{
}

// The library stays loaded until the process ends: results handed out earlier may still point into it.
GolibLoader::~GolibLoader() = default;

GolibLoader& GolibLoader::instance()
{
    static GolibLoader loader;
    return loader;
}

bool GolibLoader::isLoaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

void GolibLoader::reset()
{
    QMutexLocker lock(&m_mutex);
    if (m_loaded) {
        m_library.unload();
        m_loaded = false;
    }
    std::fill(std::begin(m_entries), std::end(m_entries), nullptr);
}

QString GolibLoader::resolvedPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_loaded ? m_library.fileName() : QDir::current().absoluteFilePath(m_fileName);
}

QFunctionPointer GolibLoader::entry(Entry which)
{
    QMutexLocker lock(&m_mutex);
    if (!m_loaded) {
        // QLibrary takes a full path as it stands, so the ".a" name (not a library suffix) loads too.
        m_library.setFileName(QDir::current().absoluteFilePath(m_fileName));
        if (!m_library.load()) {
            throw GolibError(QStringLiteral("golib: %1").arg(m_library.errorString()));
        }
        m_loaded = true;
    }
    if (!m_entries[which]) {
        m_entries[which] = m_library.resolve(entryNames[which]);
        if (!m_entries[which]) {
            throw GolibError(QStringLiteral("golib: %1").arg(m_library.errorString()));
        }
    }
    return m_entries[which];
}

QString GolibLoader::getNetCardInfo()
{
    auto fn = reinterpret_cast<GetNetCardInfoFn>(entry(GetNetCardInfoEntry));
    return copyResult(fn().text, entryNames[GetNetCardInfoEntry]);
}

QString GolibLoader::makeIpTable(const QString& start, const QString& end)
{
    auto fn = reinterpret_cast<TwoTextFn>(entry(MakeIpTableEntry));
    const QByteArray a = start.toUtf8();
    const QByteArray b = end.toUtf8();
    return copyResult(fn(a.constData(), b.constData()), entryNames[MakeIpTableEntry]);
}

QString GolibLoader::ipCompare(const QString& a, const QString& b)
{
    auto fn = reinterpret_cast<TwoTextFn>(entry(IpCompareEntry));
    const QByteArray first = a.toUtf8();
    const QByteArray second = b.toUtf8();
    return copyResult(fn(first.constData(), second.constData()), entryNames[IpCompareEntry]);
}

QString GolibLoader::aesEncryptCBC(const QString& plain)
{
    auto fn = reinterpret_cast<OneTextFn>(entry(AesEncryptEntry));
    const QByteArray text = plain.toUtf8();
    return copyCipherResult(fn(text.constData()), entryNames[AesEncryptEntry]);
}

QString GolibLoader::aesDecryptCBC(const QString& cipher)
{
    auto fn = reinterpret_cast<OneTextFn>(entry(AesDecryptEntry));
    const QByteArray text = cipher.toUtf8();
    return copyCipherResult(fn(text.constData()), entryNames[AesDecryptEntry]);
}
