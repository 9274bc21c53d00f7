#include "tools/password_generate.h"

#include <QList>

#include <array>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <sys/random.h>
#endif

QString passwordPool(
    bool withDigits, bool withLower, bool withUpper, bool withSpecial, const QString& special)
{
    QString pool;
    if (withLower) {
        pool += QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    }
    if (withUpper) {
        pool += QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }
    if (withDigits) {
        pool += QStringLiteral("0123456789");
    }
    if (withSpecial) {
        pool += special;
    }
    return pool;
}

void secureRandomBytes(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
#ifdef Q_OS_WIN
    while (size > 0) {
        const ULONG chunk = ULONG(qMin<std::size_t>(size, std::numeric_limits<ULONG>::max()));
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            throw std::runtime_error("BCryptGenRandom failed");
        }
        out += chunk;
        size -= chunk;
    }
#else
    while (size > 0) {
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        out += got;
        size -= std::size_t(got);
    }
#endif
}

std::uint32_t unbiasedIndex(std::uint32_t bound, const std::function<std::uint32_t()>& nextWord)
{
    if (bound == 0) {
        throw std::invalid_argument("empty range");
    }
    // The top 2^32 mod bound words would make the low indices more likely; they are drawn again.
    const std::uint32_t skip = (std::uint32_t(0) - bound) % bound;
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() - skip;
    for (;;) {
        const std::uint32_t word = nextWord();
        if (word <= limit) {
            return word % bound;
        }
    }
}

namespace {

// Random words fetched from the system in blocks, so that a large batch costs few system calls; a
// small batch fetches little more than it needs.
class SecureWords {
public:
    explicit SecureWords(qint64 expected)
        : m_block(std::size_t(qBound<qint64>(1, expected + 8, qint64(std::tuple_size_v<decltype(m_words)>))))
    {
    }

    std::uint32_t next()
    {
        if (m_next == m_filled) {
            secureRandomBytes(m_words.data(), m_block * sizeof(std::uint32_t));
            m_filled = m_block;
            m_next = 0;
        }
        return m_words[m_next++];
    }

private:
    std::array<std::uint32_t, 4096> m_words {};
    std::size_t m_block;
    std::size_t m_filled = 0;
    std::size_t m_next = 0;
};

} // namespace

QString makePasswords(int count, int length, const QString& pool)
{
    count = qMax(count, 0);
    length = qMax(length, 0);
    // Drawn by code point, so a character outside the BMP is never split into half a pair.
    const QList<uint> characters = pool.toUcs4();
    QString result;
    if (count == 0) {
        return result;
    }
    if (characters.isEmpty() && length > 0) {
        throw std::invalid_argument("empty character pool");
    }
    result.reserve(qsizetype(count) * (length + 1) * (pool.size() > characters.size() ? 2 : 1));
    SecureWords words(qint64(count) * length);
    const auto next = [&words]() { return words.next(); };
    const std::uint32_t bound = std::uint32_t(characters.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            result += u'\n';
        }
        for (int j = 0; j < length; ++j) {
            const char32_t character = characters[unbiasedIndex(bound, next)];
            if (QChar::requiresSurrogates(character)) {
                result += QChar(QChar::highSurrogate(character));
                result += QChar(QChar::lowSurrogate(character));
            } else {
                result += QChar(char16_t(character));
            }
        }
    }
    return result;
}

QCoro::Task<QString> generatePasswords(
    int count, int length, bool withDigits, bool withLower, bool withUpper, bool withSpecial, QString special)
{
    co_return makePasswords(
        count, length, passwordPool(withDigits, withLower, withUpper, withSpecial, special));
}
