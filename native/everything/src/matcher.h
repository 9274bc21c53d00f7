// The engine's search syntax: blank-separated terms that must all be found in a name, "|" between
// terms for either, "!" before a term for not, double quotes around text that holds a blank. Case is
// ignored unless asked for; whole words, the full path instead of the name, or one regular expression
// for the whole text can be asked for.
#pragma once

#include <regex.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace searchd {

// Lower case of UTF-8 text with the same length in bytes, so that a position in the folded text is the
// same position in the original. Letters whose lower case has another length stay as they are.
std::string foldCase(std::string_view text);
void foldCaseInto(std::string_view text, std::string& out);

struct MatchOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool matchPath = false;
    bool regex = false;
};

class BadPattern : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class Matcher {
public:
    // Throws BadPattern for a regular expression that does not compile.
    Matcher(std::string_view search, MatchOptions options);
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    const MatchOptions& options() const { return m_options; }
    // Every name matches (an empty search).
    bool matchesEverything() const { return !m_regex && m_groups.empty(); }

    // text is a name, or a full path with matchPath; folded is foldCase(text) (only read when case
    // is ignored).
    bool matches(std::string_view text, std::string_view folded) const;

    // A term that every match must hold, in the form to look for in the folded (or, with matchCase,
    // the original) text; empty when there is none to look for (regular expressions, whole-word-only
    // alternatives, a search of only "not" terms).
    std::string_view requiredTerm() const { return m_required; }

    // The text with each found term between asterisks ("*" itself doubled), as highlighted names are
    // written.
    std::string highlight(std::string_view text) const;

    struct Term {
        std::string text; // folded unless matchCase
        bool negated = false;
    };
    using Group = std::vector<Term>; // any of them
    const std::vector<Group>& groups() const { return m_groups; }

private:
    bool termFound(const Term& term, std::string_view text, std::string_view folded) const;
    size_t findTerm(
        std::string_view haystack, std::string_view text, std::string_view term, size_t from) const;

    MatchOptions m_options;
    std::vector<Group> m_groups; // all of them
    std::string m_required;
    std::unique_ptr<regex_t> m_regex;
};

} // namespace searchd
