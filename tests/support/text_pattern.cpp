/*
 * Wraps std::regex so that callers see only Pattern and Match. Each search runs on a std::smatch,
 * whose groups point into the searched text, and Compiled::copy then turns them into strings the
 * Match owns. The compiled expression is built once in the constructor and only read afterwards.
 */
#include "tests/support/text_pattern.h"

#include <regex>

namespace test_support {

struct Pattern::Compiled {
    std::regex regex;

    // The size counts the whole match as group 0, so a pattern with one group gives two entries.
    static Match copy(const std::smatch& found) {
        Match match;
        match.groups_.reserve(found.size());
        for (std::size_t group = 0; group < found.size(); ++group)
            match.groups_.push_back({found[group].str(), found[group].matched});
        return match;
    }
};

// Past the last group, as std::smatch: a group that took no part.
const std::string& Match::operator[](std::size_t group) const {
    // Static because a reference is returned; a local string would be gone by then.
    static const std::string none;
    return group < groups_.size() ? groups_[group].text : none;
}

bool Match::matched(std::size_t group) const { return group < groups_.size() && groups_[group].matched; }

Pattern::Pattern(const std::string& pattern) : compiled_(new Compiled{std::regex(pattern)}) {}
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;
// Defaulted here, where Compiled is complete, since the unique_ptr must be able to delete it.
Pattern::~Pattern() = default;

bool Pattern::search(const std::string& text) const { return std::regex_search(text, compiled_->regex); }

bool Pattern::search(const std::string& text, Match& match) const {
    std::smatch found;
    const bool ok = std::regex_search(text, found, compiled_->regex);
    // A failed search empties the match, so no groups of an earlier one remain.
    match = ok ? Compiled::copy(found) : Match();
    return ok;
}

bool Pattern::full_match(const std::string& text) const { return std::regex_match(text, compiled_->regex); }

bool Pattern::full_match(const std::string& text, Match& match) const {
    std::smatch found;
    const bool ok = std::regex_match(text, found, compiled_->regex);
    match = ok ? Compiled::copy(found) : Match();
    return ok;
}

std::vector<Match> Pattern::find_all(const std::string& text) const {
    std::vector<Match> matches;
    for (std::sregex_iterator it(text.begin(), text.end(), compiled_->regex), end; it != end; ++it)
        matches.push_back(Compiled::copy(*it));
    return matches;
}

// Matches do not overlap: "aa" is counted twice in "aaaa".
std::size_t Pattern::count(const std::string& text) const {
    std::size_t matches = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), compiled_->regex), end; it != end; ++it) ++matches;
    return matches;
}

}  // namespace test_support
