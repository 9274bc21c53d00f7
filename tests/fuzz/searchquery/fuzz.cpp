// The search engine's query syntax: any search text, with any of the four options, is read without a
// crash and tried against any name; folding keeps every byte where it was; taking the highlight marks
// out of a highlighted name gives the name back; a plain term matches exactly the names that hold it.
//
// Input: one byte of options (match case, whole word, path, regex), then the search text, a zero byte
// and the name.

#include "common/fuzzsupport.h"
#include "matcher.h"

#include <string>
#include <string_view>

namespace {

std::string withoutMarks(std::string_view highlighted)
{
    std::string out;
    for (size_t i = 0; i < highlighted.size(); ++i) {
        if (highlighted[i] == '*') {
            if (i + 1 < highlighted.size() && highlighted[i + 1] == '*') {
                out.push_back('*');
                ++i;
            }
            continue;
        }
        out.push_back(highlighted[i]);
    }
    return out;
}

bool plainTerm(std::string_view search)
{
    return !search.empty() && search.find_first_of(" \t\"|!") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = input.find('\0');
    const std::string_view search = input.substr(0, split);
    const std::string_view name
        = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    searchd::MatchOptions options;
    options.matchCase = data[0] & 1;
    options.wholeWord = data[0] & 2;
    options.matchPath = data[0] & 4;
    options.regex = data[0] & 8;

    const std::string folded = searchd::foldCase(name);
    FUZZ_ASSERT(folded.size() == name.size());
    try {
        searchd::Matcher matcher(search, options);
        const bool matched = matcher.matches(name, folded);
        if (!options.regex) {
            // A mark next to a doubled asterisk reads both ways, so names holding one are left out (no
            // such name exists on Windows, where the form comes from).
            if (name.find('*') == std::string_view::npos) {
                FUZZ_ASSERT(withoutMarks(matcher.highlight(name)) == name);
            }
            if (plainTerm(search) && !options.wholeWord) {
                const std::string_view haystack = options.matchCase ? name : std::string_view(folded);
                const std::string term = options.matchCase ? std::string(search) : searchd::foldCase(search);
                FUZZ_ASSERT(matched == (haystack.find(term) != std::string_view::npos));
            }
            // A required term is one every match holds.
            if (matched && !matcher.requiredTerm().empty()) {
                const std::string_view haystack = options.matchCase ? name : std::string_view(folded);
                FUZZ_ASSERT(haystack.find(matcher.requiredTerm()) != std::string_view::npos);
            }
        }
    } catch (const searchd::BadPattern&) {
        FUZZ_ASSERT(options.regex);
    }
    return 0;
}
