#include "matcher.h"

#include "utf8.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace searchd {

namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length (1 for a stray byte, taken as is).
size_t decode(std::string_view text, size_t i, char32_t& cp)
{
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
    if (length == 1 || i + length > text.size()) {
        cp = c;
        return 1;
    }
    cp = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            cp = c;
            return 1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    return length;
}

locale_t unicodeLocale()
{
    static locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return made ? made : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

bool isWordByte(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
        || u == '_';
}

// Splits the search into blank-separated pieces; blanks inside double quotes do not split.
std::vector<std::string> pieces(std::string_view search)
{
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    bool any = false;
    for (char c : search) {
        if (c == '"') {
            quoted = !quoted;
            current.push_back(c);
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) {
                out.push_back(std::move(current));
            }
            current.clear();
            any = false;
        } else {
            current.push_back(c);
            any = true;
        }
    }
    if (any) {
        out.push_back(std::move(current));
    }
    return out;
}

// Splits a piece at the "|" outside quotes; quotes are dropped, a leading "!" outside quotes negates.
std::vector<Matcher::Term> alternatives(const std::string& piece, bool matchCase)
{
    std::vector<Matcher::Term> out;
    Matcher::Term term;
    bool quoted = false;
    bool atStart = true;
    auto finish = [&] {
        if (!term.text.empty()) {
            if (!matchCase) {
                term.text = foldCase(term.text);
            }
            out.push_back(std::move(term));
        }
        term = {};
        atStart = true;
    };
    for (char c : piece) {
        if (c == '"') {
            quoted = !quoted;
            atStart = false;
        } else if (c == '|' && !quoted) {
            finish();
        } else if (c == '!' && !quoted && atStart) {
            term.negated = !term.negated;
        } else {
            term.text.push_back(c);
            atStart = false;
        }
    }
    finish();
    return out;
}

// How large a regular expression grows once compiled, roughly: the C library writes out every repetition
// of a counted or stacked repeat, so "a{200}{200}" or "a++++++++..." would take gigabytes. Each atom
// counts one; a repeat multiplies what it repeats.
bool compiledSizeAcceptable(std::string_view pattern)
{
    constexpr uint64_t limit = 20000;
    // Repeats of repeats ("a*++++", "((a+)*)+") also cost the compiler time that grows much faster than
    // their size, so repeats may nest only a few deep.
    constexpr int depthLimit = 3;
    struct Frame {
        uint64_t total = 0;
        uint64_t last = 0;
        int lastDepth = 0;
        int deepest = 0;
    };
    std::vector<Frame> frames(1);
    auto atom = [&](uint64_t size, int depth = 0) {
        frames.back().last = size;
        frames.back().total += size;
        frames.back().lastDepth = depth;
        frames.back().deepest = std::max(frames.back().deepest, depth);
    };
    auto repeat = [&](uint64_t times) {
        Frame& f = frames.back();
        const uint64_t grown = std::min<uint64_t>(f.last * times, limit + 1);
        f.total = std::min<uint64_t>(f.total + grown - f.last, limit + 1);
        f.last = grown;
        f.lastDepth += 1;
        f.deepest = std::max(f.deepest, f.lastDepth);
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
            atom(1);
        } else if (c == '[') {
            // A bracket expression is one atom; a "]" first in it is one of its characters.
            size_t end = i + 1;
            if (end < pattern.size() && pattern[end] == '^') {
                ++end;
            }
            if (end < pattern.size() && pattern[end] == ']') {
                ++end;
            }
            end = pattern.find(']', end);
            i = end == std::string_view::npos ? pattern.size() : end;
            atom(1);
        } else if (c == '(') {
            frames.emplace_back();
        } else if (c == ')' && frames.size() > 1) {
            const uint64_t group = std::max<uint64_t>(frames.back().total, 1);
            const int depth = frames.back().deepest;
            frames.pop_back();
            atom(group, depth);
        } else if (c == '*' || c == '+' || c == '?') {
            repeat(2);
        } else if (c == '{') {
            uint64_t largest = 0, number = 0;
            size_t j = i + 1;
            for (; j < pattern.size() && pattern[j] != '}'; ++j) {
                if (pattern[j] >= '0' && pattern[j] <= '9') {
                    number = std::min<uint64_t>(number * 10 + uint64_t(pattern[j] - '0'), limit + 1);
                } else {
                    number = 0;
                }
                largest = std::max(largest, number);
            }
            i = j;
            repeat(largest + 1);
        } else {
            atom(1);
        }
        if (frames.back().total > limit || frames.back().last > limit || frames.back().deepest > depthLimit) {
            return false;
        }
    }
    uint64_t total = 0;
    for (const Frame& f : frames) {
        total += f.total;
    }
    return total <= limit;
}

} // namespace

void foldCaseInto(std::string_view text, std::string& out)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : char(c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        size_t length = decode(text, i, cp);
        char32_t lower = char32_t(towlower_l(wint_t(cp), unicodeLocale()));
        if (length > 1 && lower != cp && utf8Length(lower) == length) {
            appendUtf8(lower, out);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
}

std::string foldCase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    foldCaseInto(text, out);
    return out;
}

Matcher::Matcher(std::string_view search, MatchOptions options)
    : m_options(options)
{
    if (options.regex) {
        if (search.empty()) {
            return;
        }
        if (search.size() > 4096 || !compiledSizeAcceptable(search)) {
            throw BadPattern("regular expression too large");
        }
        m_regex = std::make_unique<regex_t>();
        int flags = REG_EXTENDED | REG_NOSUB | (options.matchCase ? 0 : REG_ICASE);
        std::string pattern(search);
        if (regcomp(m_regex.get(), pattern.c_str(), flags) != 0) {
            m_regex.reset();
            throw BadPattern("bad regular expression");
        }
        return;
    }
    // "a | b" and "a |b" join a with b, as "a|b" does.
    bool joinNext = false;
    for (const std::string& piece : pieces(search)) {
        bool joinThis = joinNext || piece.front() == '|';
        joinNext = piece.back() == '|';
        std::vector<Term> alts = alternatives(piece, options.matchCase);
        if (alts.empty()) {
            continue;
        }
        if (joinThis && !m_groups.empty()) {
            m_groups.back().insert(m_groups.back().end(), alts.begin(), alts.end());
        } else {
            m_groups.push_back(std::move(alts));
        }
    }
    // The longest term of a group of one plain term is what a scan looks for first.
    for (const Group& group : m_groups) {
        if (group.size() == 1 && !group[0].negated && group[0].text.size() > m_required.size()) {
            m_required = group[0].text;
        }
    }
}

Matcher::~Matcher()
{
    if (m_regex) {
        regfree(m_regex.get());
    }
}

size_t Matcher::findTerm(
    std::string_view haystack, std::string_view text, std::string_view term, size_t from) const
{
    // haystack is text or its folded form; both have the same length, so a position is one in both.
    for (size_t at = haystack.find(term, from); at != std::string_view::npos;
         at = haystack.find(term, at + 1)) {
        if (!m_options.wholeWord) {
            return at;
        }
        size_t end = at + term.size();
        bool startsWord = at == 0 || !isWordByte(text[at - 1]);
        bool endsWord = end == text.size() || !isWordByte(text[end]);
        if (startsWord && endsWord) {
            return at;
        }
    }
    return std::string_view::npos;
}

bool Matcher::termFound(const Term& term, std::string_view text, std::string_view folded) const
{
    std::string_view haystack = m_options.matchCase ? text : folded;
    return findTerm(haystack, text, term.text, 0) != std::string_view::npos;
}

bool Matcher::matches(std::string_view text, std::string_view folded) const
{
    if (m_regex) {
        std::string subject(text);
        return regexec(m_regex.get(), subject.c_str(), 0, nullptr, 0) == 0;
    }
    for (const Group& group : m_groups) {
        bool any = std::any_of(group.begin(), group.end(),
            [&](const Term& term) { return termFound(term, text, folded) != term.negated; });
        if (!any) {
            return false;
        }
    }
    return true;
}

std::string Matcher::highlight(std::string_view text) const
{
    std::vector<bool> marked(text.size(), false);
    if (!m_regex) {
        std::string folded = m_options.matchCase ? std::string() : foldCase(text);
        std::string_view haystack = m_options.matchCase ? text : std::string_view(folded);
        for (const Group& group : m_groups) {
            for (const Term& term : group) {
                if (term.negated) {
                    continue;
                }
                for (size_t at = findTerm(haystack, text, term.text, 0); at != std::string_view::npos;
                     at = findTerm(haystack, text, term.text, at + term.text.size())) {
                    std::fill(marked.begin() + long(at), marked.begin() + long(at + term.text.size()), true);
                }
            }
        }
    }
    std::string out;
    out.reserve(text.size() + 4);
    bool inside = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (marked[i] != inside) {
            out.push_back('*');
            inside = marked[i];
        }
        if (text[i] == '*') {
            out.push_back('*');
        }
        out.push_back(text[i]);
    }
    if (inside) {
        out.push_back('*');
    }
    return out;
}

} // namespace searchd
