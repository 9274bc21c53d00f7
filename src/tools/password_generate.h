#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <cstdint>
#include <functional>

// The special characters offered until the user types others (31 characters, two of them backslashes).
inline const QString defaultSpecialCharacters = QStringLiteral("!@#\\$%^&*()_+~`|}{[]\\:;?><,./-=");

// The characters passwords are drawn from: lower case, upper case, digits, then the special characters
// as typed, for the classes that are ticked. Repeated characters stay repeated.
QString passwordPool(
    bool withDigits, bool withLower, bool withUpper, bool withSpecial, const QString& special);

// Fills the buffer from the operating system's cryptographically secure generator; throws when it
// cannot.
void secureRandomBytes(void* buffer, std::size_t size);

// An index in [0, bound) from a source of uniform 32-bit words; words from the incomplete last block
// are drawn again so that every index is equally likely.
std::uint32_t unbiasedIndex(std::uint32_t bound, const std::function<std::uint32_t()>& nextWord);

// `count` passwords of `length` characters drawn independently and uniformly from the pool, joined
// with "\n" (no line break after the last one).
QString makePasswords(int count, int length, const QString& pool);

// The same, as the asynchronous operation the result dialog follows.
QCoro::Task<QString> generatePasswords(int count, int length, bool withDigits, bool withLower, bool withUpper,
    bool withSpecial, QString special);
