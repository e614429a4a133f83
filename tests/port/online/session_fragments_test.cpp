// Joining the other player's session message pieces: what makes a message, and
// the pieces that end the session.
#include "port/src/online/session_fragments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using online::FragmentResult;

// A piece as it arrives: the type byte, "more follows", then its bytes.
std::vector<uint8_t> piece(bool more, const std::string& bytes) {
    // The type byte is 0 in each piece here; the second byte is 1 when more pieces follow and 0 on
    // the last.
    std::vector<uint8_t> out{0, static_cast<uint8_t>(more ? 1 : 0)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

TEST(SessionFragments, JoinsPiecesAndRefusesBadOnes) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> pieces;
        // What the last piece must return; each piece before it must return More.
        FragmentResult last;
        std::string message;
    };
    // An empty piece is allowed as long as the joined message has bytes; a message of none is
    // Empty. The second byte must be there and must be 0 or 1.
    const Case cases[] = {
        {"one piece", {piece(false, "hello")}, FragmentResult::Message, "hello"},
        {"three pieces", {piece(true, "ab"), piece(true, "cd"), piece(false, "e")}, FragmentResult::Message, "abcde"},
        {"an empty first piece", {piece(true, ""), piece(false, "xy")}, FragmentResult::Message, "xy"},
        {"no bytes at all", {piece(true, ""), piece(false, "")}, FragmentResult::Empty, ""},
        {"no 'more' byte", {{0}}, FragmentResult::Malformed, ""},
        {"a 'more' byte of 2", {{0, 2, 'a'}}, FragmentResult::Malformed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so bytes left from one case cannot end up in the next.
        online::SessionFragments fragments;
        FragmentResult result = FragmentResult::More;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            result = fragments.add(c.pieces[i].data(), c.pieces[i].size());
            if (i + 1 < c.pieces.size()) {
                ASSERT_EQ(result, FragmentResult::More);
            }
        }
        EXPECT_EQ(result, c.last);
        if (result == FragmentResult::Message) {
            // The size is passed along because the joined bytes are not taken to end in a zero.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(fragments.message()), fragments.message_size()),
                      c.message);
        }
    }
}

TEST(SessionFragments, AMessagePastTheLimitIsRefusedAndTheNextStartsAfresh) {
    online::SessionFragments fragments;
    const std::vector<uint8_t> full = piece(true, std::string(online::kFragmentPiece, 'x'));
    // Rounds down, so these pieces fit within the limit and one more full piece is sure to pass
    // it, whether or not the limit is a multiple of the piece size.
    const size_t pieces = online::kMaxSessionMessage / online::kFragmentPiece;
    for (size_t i = 0; i < pieces; ++i) ASSERT_EQ(fragments.add(full.data(), full.size()), FragmentResult::More);
    const std::vector<uint8_t> over = piece(false, std::string(online::kFragmentPiece, 'y'));
    EXPECT_EQ(fragments.add(over.data(), over.size()), FragmentResult::TooLong);
    // Drops the pieces gathered so far. The size of 2 checked below shows that none of the earlier
    // bytes stay in front of the next message.
    fragments.forget();
    const std::vector<uint8_t> next = piece(false, "ok");
    ASSERT_EQ(fragments.add(next.data(), next.size()), FragmentResult::Message);
    EXPECT_EQ(fragments.message_size(), 2u);
}

}  // namespace
