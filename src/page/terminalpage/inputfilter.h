#pragma once

#include <QValidator>

#include <functional>

// An input rule for a text field: every typed or pasted character the rule does not allow is dropped
// (the rest of a paste stays), and the text stops at its maximum length.
class CharacterFilter : public QValidator {
    Q_OBJECT
public:
    CharacterFilter(std::function<bool(QChar)> allowed, int maxLength, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

    // Digits only, or digits and ".".
    static bool digit(QChar c);
    static bool digitOrDot(QChar c);
    // ASCII letters and digits.
    static bool asciiLetterOrDigit(QChar c);

private:
    std::function<bool(QChar)> m_allowed;
    int m_maxLength;
};
