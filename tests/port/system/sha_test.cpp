/*
 * Checks SHA-1 and SHA-256 against known digests, hashing each message in one call and again in
 * pieces. The SHA-256 vectors run twice, once with the routine the library prefers and once with
 * the portable one forced. That choice outlasts the call that sets it, so the tests that force it
 * also put it back. Further tests compare the two routines on lengths without a known digest and
 * cover the reading of a digest from hex text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/src/system/sha.h"

namespace {

// The digests are lowercase hex and are compared as text, so the functions under test must write
// lowercase too.
struct Vector {
    std::string message;
    const char* sha1;
    const char* sha256;
};

// The example messages of FIPS 180-4 and their published digests.
std::vector<Vector> published_vectors() {
    return {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block, so two final blocks.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
}

// The returned string is built from the buffer up to its terminator, so sha1_hex has to write one.
std::string sha1_of(const std::string& m) {
    char hex[kSha1HexBytes];
    sha1_hex(m.data(), m.size(), hex);
    return hex;
}

std::string sha256_of(const std::string& m) {
    char hex[kSha256HexBytes];
    sha256_hex(m.data(), m.size(), hex);
    return hex;
}

// Runs each of its tests with the parameter as the switch: true forces the portable routine.
// TearDown also runs after a failed assertion, so later tests do not inherit the forced routine.
class Sha256Routine : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { sha256_force_portable(GetParam()); }
    void TearDown() override { sha256_force_portable(false); }
};

TEST_P(Sha256Routine, PublishedVectorsOneShotAndInPieces) {
    for (const Vector& v : published_vectors()) {
        SCOPED_TRACE(v.message.substr(0, 20));
        EXPECT_EQ(sha256_of(v.message), v.sha256);
        uint8_t digest[kSha256DigestBytes];
        sha256(v.message.data(), v.message.size(), digest);
        char hex[kSha256HexBytes];
        sha256_digest_to_hex(digest, hex);
        EXPECT_STREQ(hex, v.sha256);
        // The sizes lie around the 64-byte block: single bytes, one short of a block, a whole
        // block, and a block with one byte carried over. The last piece may be shorter: 112 bytes
        // in pieces of 65 are 65 and 47. The empty message gets no update at all, just init and
        // final.
        for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{65}}) {
            Sha256Ctx ctx;
            sha256_init(&ctx);
            for (size_t at = 0; at < v.message.size(); at += piece)
                sha256_update(&ctx, v.message.data() + at, std::min(piece, v.message.size() - at));
            sha256_final_hex(&ctx, hex);
            EXPECT_STREQ(hex, v.sha256) << "pieces of " << piece;
        }
    }
}

// The names put the routine into the test's name, where a bare index would stand otherwise.
INSTANTIATE_TEST_SUITE_P(Routines, Sha256Routine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Portable" : "Preferred"; });

TEST(Sha1, PublishedVectorsOneShotAndInPieces) {
    for (const Vector& v : published_vectors()) {
        SCOPED_TRACE(v.message.substr(0, 20));
        EXPECT_EQ(sha1_of(v.message), v.sha1);
        for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{65}}) {
            // Each piece size starts from a freshly initialised context, so nothing carries over
            // from the digest finished before.
            Sha1Ctx ctx;
            sha1_init(&ctx);
            for (size_t at = 0; at < v.message.size(); at += piece)
                sha1_update(&ctx, v.message.data() + at, std::min(piece, v.message.size() - at));
            char hex[kSha1HexBytes];
            sha1_final_hex(&ctx, hex);
            EXPECT_STREQ(hex, v.sha1) << "pieces of " << piece;
        }
    }
}

// Every length around the padding boundaries (55/56 bytes, and across several
// blocks) must give the same digest through both block routines.
TEST(Sha256, RoutinesAgreeOnEveryLengthUpTo300Bytes) {
    // Without the instructions there is no second routine to compare, and the test would prove
    // nothing.
    if (!sha256_uses_sha_instructions()) GTEST_SKIP() << "this processor has no SHA instructions";
    std::vector<uint8_t> data(300);
    // 131 is odd, so the values do not repeat within 256 bytes, and a misplaced byte changes the
    // input.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
    for (size_t length = 0; length <= data.size(); ++length) {
        uint8_t fast[kSha256DigestBytes], portable[kSha256DigestBytes];
        sha256(data.data(), length, fast);
        sha256_force_portable(true);
        EXPECT_FALSE(sha256_uses_sha_instructions());
        sha256(data.data(), length, portable);
        // The switch goes back before the comparison, because a failing ASSERT leaves the test at
        // once. The next length also needs the preferred routine again for its first digest.
        sha256_force_portable(false);
        ASSERT_EQ(0, std::memcmp(fast, portable, sizeof fast)) << "length " << length;
    }
}

// Uppercase digits are accepted, and writing the digest out again gives lowercase.
TEST(Sha256, FromHex) {
    const std::string lower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    uint8_t digest[kSha256DigestBytes];
    ASSERT_TRUE(sha256_from_hex(upper.c_str(), digest));
    char back[kSha256HexBytes];
    sha256_digest_to_hex(digest, back);
    EXPECT_EQ(back, lower);

    std::string bad_char = lower;
    // The length stays at 64, so the letter alone must cause the refusal.
    bad_char[40] = 'g';
    // Exactly 64 hex digits are required: one fewer, one more, none, or a blank at the end are all
    // refused.
    for (const std::string& text : {lower.substr(0, 63), lower + "0", bad_char, std::string(), lower + " "})
        EXPECT_FALSE(sha256_from_hex(text.c_str(), digest)) << "'" << text << "'";
}

}  // namespace
