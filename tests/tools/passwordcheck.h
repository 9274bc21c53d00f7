#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline const QString lowerLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
inline const QString upperLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
inline const QString digitCharacters = QStringLiteral("0123456789");

// Every line has the length and only characters of the pool.
inline void expectPasswords(const QString& text, int count, int length, const QString& pool)
{
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), count);
    for (const QString& line : lines) {
        ASSERT_EQ(line.size(), length);
        for (QChar ch : line) {
            ASSERT_TRUE(pool.contains(ch)) << "character outside the pool";
        }
    }
}

// Whether the text holds at least one character of the set.
inline bool holdsAnyOf(const QString& text, const QString& set)
{
    for (QChar ch : set) {
        if (text.contains(ch)) {
            return true;
        }
    }
    return false;
}
