#pragma once
// Regular expressions for the tests' checks of printed text. std::regex is
// compiled here once, in the support library: its templates were the largest
// block of code in the test programs, and took seconds of every batch that used
// them. A pattern uses std::regex's default grammar (ECMAScript).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// One match: [0] is the whole match, [n] the nth group's text ("" for a group
// that took no part, or past the last; an empty match before any search). The
// texts are copies, so a match outlives the text it was found in.
class Match {
public:
    const std::string& operator[](std::size_t group) const;
    bool matched(std::size_t group) const;
    std::size_t length(std::size_t group = 0) const { return (*this)[group].size(); }

private:
    friend class Pattern;
    struct Group {
        std::string text;
        bool matched = false;
    };
    std::vector<Group> groups_;
};

class Pattern {
public:
    // Throws std::regex_error, as std::regex does, for a pattern it cannot read.
    explicit Pattern(const std::string& pattern);
    Pattern(Pattern&&) noexcept;
    Pattern& operator=(Pattern&&) noexcept;
    ~Pattern();

    // Somewhere in the text, as std::regex_search.
    bool search(const std::string& text) const;
    bool search(const std::string& text, Match& match) const;
    // The whole text, as std::regex_match.
    bool full_match(const std::string& text) const;
    bool full_match(const std::string& text, Match& match) const;
    // Every match from the start on, as std::sregex_iterator walks them.
    std::vector<Match> find_all(const std::string& text) const;
    std::size_t count(const std::string& text) const;

private:
    struct Compiled;
    std::unique_ptr<const Compiled> compiled_;
};

}  // namespace test_support
