// SHA-1 and SHA-256 against the published FIPS 180-4 examples, whole and in pieces,
// on both of libcrypto's codes for SHA-256.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/sha.h"
#include "tests/support/run_program.h"

namespace {

using namespace platform;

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

TEST(Sha, PublishedVectorsOneShotAndInPieces) {
    for (const Vector& v : published_vectors()) {
        SCOPED_TRACE(v.message.substr(0, 20));
        char hex1[kSha1HexBytes];
        char hex256[kSha256HexBytes];
        sha1_hex(v.message.data(), v.message.size(), hex1);
        sha256_hex(v.message.data(), v.message.size(), hex256);
        EXPECT_STREQ(hex1, v.sha1);
        EXPECT_STREQ(hex256, v.sha256);
        uint8_t digest[kSha256DigestBytes];
        sha256(v.message.data(), v.message.size(), digest);
        sha256_digest_to_hex(digest, hex256);
        EXPECT_STREQ(hex256, v.sha256);

        // One context of each kind, started again for every piece size.
        Sha1Ctx c1;
        Sha256Ctx c256;
        for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{1} << 20}) {
            sha1_init(&c1);
            sha256_init(&c256);
            for (size_t at = 0; at < v.message.size(); at += piece) {
                const size_t n = std::min(piece, v.message.size() - at);
                sha1_update(&c1, v.message.data() + at, n);
                sha256_update(&c256, v.message.data() + at, n);
            }
            sha1_final_hex(&c1, hex1);
            sha256_final_hex(&c256, hex256);
            EXPECT_STREQ(hex1, v.sha1) << "pieces of " << piece;
            EXPECT_STREQ(hex256, v.sha256) << "pieces of " << piece;
        }
    }
}

// libcrypto has code for processors with the SHA extensions and code for those
// without: the known answers run here on the code this processor does not take
// by itself too, so that CI on either kind checks both. Told by OPENSSL_ia32cap to
// ignore the extensions, libcrypto takes the other code on a processor that has them.
TEST(Sha, PublishedVectorsHoldWithLibcryptoToldToIgnoreTheShaExtensions) {
    test_support::ProgramOptions options;
    options.env_set["OPENSSL_ia32cap"] = ":~0x20000000";
    options.env_set["TALVOR_SHA_CHILD"] = "1";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const test_support::ProgramResult r =
        test_support::run_program({self, "--gtest_filter=Sha.PublishedVectorsOneShotAndInPieces:ShaChild.*"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 2 tests."), std::string::npos) << r.out;
}

TEST(ShaChild, SeesLibcryptoWithoutTheShaInstructions) {
    if (std::getenv("TALVOR_SHA_CHILD") == nullptr) GTEST_SKIP() << "run by the test that masks the SHA extensions";
    EXPECT_FALSE(sha256_uses_sha_instructions());
}

// What libcrypto does with each form of its variable, measured on a processor with
// the SHA extensions (their code runs at about five times the speed of the other).
TEST(Sha, TheShaExtensionsFollowOpenSslsCapabilityVariable) {
    const struct {
        const char* value;
        bool left;
    } cases[] = {
        {nullptr, true},
        {":~0x20000000", false},           // the documented way to hide them
        {"~0x0:~0x20000000", false},       // with a first word
        {"~0x1:~0x20000000:~0", false},    // with a third word
        {":~536870912", false},            // decimal
        {":~0x1", true},                   // another bit hidden
        {":~", true},                      // nothing hidden
        {":~020000000", true},             // octal: not bit 29
        {":0x20000000", true},             // the second word replaced, bit 29 kept
        {":0X20000000", true},
        {":0x0", false},                   // replaced by nothing
        {":", false},
        {": 0x20000000", false},           // not a number: 0
        {"~0x0", false},                   // no second word: libcrypto clears it
        {"0xffffffffffffffff", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sha_extensions_left_by_ia32cap(c.value), c.left) << (c.value ? c.value : "(unset)");
}

TEST(Sha, Sha256FromHex) {
    const std::string lower = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    uint8_t digest[kSha256DigestBytes];
    ASSERT_TRUE(sha256_from_hex(upper.c_str(), digest));
    char back[kSha256HexBytes];
    sha256_digest_to_hex(digest, back);
    EXPECT_EQ(back, lower);

    std::string bad_char = lower;
    bad_char[40] = 'g';
    for (const std::string& text : {lower.substr(0, 63), lower + "0", bad_char, std::string(), lower + " "})
        EXPECT_FALSE(sha256_from_hex(text.c_str(), digest)) << "'" << text << "'";
}

}  // namespace
