#include "page/terminalpage/inputfilter.h"

CharacterFilter::CharacterFilter(std::function<bool(QChar)> allowed, int maxLength, QObject* parent)
    : QValidator(parent)
    , m_allowed(std::move(allowed))
    , m_maxLength(maxLength)
{
}

QValidator::State CharacterFilter::validate(QString& input, int& pos) const
{
    QString kept;
    kept.reserve(input.size());
    int cursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (m_allowed(input[i])) {
            kept += input[i];
        }
        if (i + 1 == pos) {
            cursor = int(kept.size());
        }
    }
    if (kept.size() > m_maxLength) {
        // Text added at the end stops at the limit; text added inside a full field is refused.
        if (cursor < kept.size()) {
            return Invalid;
        }
        kept.truncate(m_maxLength);
        cursor = m_maxLength;
    }
    input = kept;
    pos = cursor;
    return Acceptable;
}

bool CharacterFilter::digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool CharacterFilter::digitOrDot(QChar c)
{
    return digit(c) || c == u'.';
}

bool CharacterFilter::asciiLetterOrDigit(QChar c)
{
    return digit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
