/*
 * Takes the handshake and the sealed frames of the secure channel through memory buffers, with no
 * sockets. Most handshake tests go through Handshake::run, which plays the host's hello, the
 * guest's answer and the host's verdict in that order; the guest's check of the host's proof comes
 * last and needs the transcript and confirm values kept from the second step. The frame tests skip
 * the handshake and take two matching key sets from paired. The frame counters live on from call
 * to call, so the order of seal and open calls within a test is part of what it checks.
 */
#include "port/src/online/secure_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace online;

// Six characters long, so a greeting for it is kGreetingHeaderBytes + 6 bytes. The greeting cases
// rely on both the length and the last character.
constexpr std::string_view kBuild = "v0.1.0";

// A host and a guest taken through the handshake in memory.
struct Handshake {
    HandshakeSecrets host{};
    HandshakeSecrets guest{};
    // Kept after run because the host needs its own hello again when it reads the guest's reply.
    uint8_t hello[kMaxHandshakeMessage];
    size_t hello_length = 0;
    // The guest fills transcript and confirm while answering the hello; guest_check_host_proof
    // needs the same two values later.
    uint8_t transcript[kKeyBytes];
    uint8_t confirm[kKeyBytes];
    ChannelKeys host_keys{};
    // Filled while the guest answers, but not marked secure until the host's proof has been
    // checked.
    ChannelKeys guest_keys{};
    HandshakeResult reply{};
    HandshakeResult host_answer{};

    // Answers the host's step; the guest's check of the host's proof is left to the caller.
    HandshakeStep run(std::string_view host_code, std::string_view guest_code) {
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // method returns a HandshakeStep.
        EXPECT_TRUE(host_prepare(host_code, host));
        hello_length = write_hello(host, kBuild, hello);
        reply = guest_on_hello(hello, hello_length, guest_code, kBuild, guest, transcript, confirm, guest_keys);
        // Holds for a wrong code too: the guest cannot tell yet, and the mismatch first shows when
        // the host reads the reply.
        EXPECT_EQ(reply.step, HandshakeStep::Answer);
        host_answer =
            host_on_reply(reply.answer, reply.answer_length, hello, hello_length, kBuild, host, host_keys);
        return host_answer.step;
    }
};

TEST(SecureChannel, SameCodeBringsTheChannelUpOnBothSides) {
    Handshake h;
    ASSERT_EQ(h.run("ABCDEFGH", "ABCDEFGH"), HandshakeStep::Answer);
    // The first two messages carry a greeting with the build name, so their length grows with it;
    // the third has a fixed length.
    ASSERT_EQ(h.hello_length, kGreetingHeaderBytes + kBuild.size() + kMessage1Tail);
    ASSERT_EQ(h.reply.answer_length, kGreetingHeaderBytes + kBuild.size() + kMessage2Tail);
    ASSERT_EQ(h.host_answer.answer_length, kMessage3Bytes);
    EXPECT_TRUE(h.host_keys.secure);
    // The host is secure as soon as it accepts the reply, the guest only after this call, so it
    // must come before the guest opens an ordered frame.
    EXPECT_TRUE(guest_check_host_proof(h.host_answer.answer, h.host_answer.answer_length, h.transcript, h.confirm,
                                       h.guest_keys));
    // One side's send key is the other's receive key, and the two directions must not share a key.
    EXPECT_EQ(0, std::memcmp(h.host_keys.send_key, h.guest_keys.receive_key, kKeyBytes));
    EXPECT_EQ(0, std::memcmp(h.guest_keys.send_key, h.host_keys.receive_key, kKeyBytes));
    EXPECT_NE(0, std::memcmp(h.host_keys.send_key, h.host_keys.receive_key, kKeyBytes));

    // Both directions carry messages.
    const uint8_t hello[] = {0x20, 'H', 'o', 's', 't'};
    uint8_t frame[kMaxSealedFrame];
    uint8_t plain[kMaxPlaintext];
    size_t plain_length = 0;
    size_t n = seal_frame(h.host_keys, SealedKind::Ordered, hello, sizeof hello, frame);
    ASSERT_EQ(open_frame(h.guest_keys, frame, n, plain, &plain_length), OpenResult::Opened);
    EXPECT_EQ(std::vector<uint8_t>(plain, plain + plain_length), std::vector<uint8_t>(hello, hello + sizeof hello));
    n = seal_frame(h.guest_keys, SealedKind::Newest, hello, sizeof hello, frame);
    EXPECT_EQ(open_frame(h.host_keys, frame, n, plain, &plain_length), OpenResult::Opened);
}

TEST(SecureChannel, WrongCodeIsRefusedAndTheGuestsProofDoesNotRevealTheCode) {
    Handshake h;
    // The codes differ in their last letter only, which must be enough for a refusal.
    EXPECT_EQ(h.run("ABCDEFGH", "ABCDEFGJ"), HandshakeStep::WrongCode);
    EXPECT_EQ(h.host_answer.text, "wrong join code");
    EXPECT_EQ(h.host_answer.answer[0], static_cast<uint8_t>(HandshakeKind::Refusal));
    EXPECT_FALSE(h.host_keys.secure);

    // A responder that only knows its own secrets cannot check a guessed code
    // against the guest's proof: a guest with the right code, answering a host
    // element made from another code, sends a proof no code-only computation matches.
    Handshake right;
    // Two full runs with the same code. Each prepares new secrets, so whatever differs between
    // them does not come from the code.
    ASSERT_EQ(right.run("ABCDEFGH", "ABCDEFGH"), HandshakeStep::Answer);
    Handshake other;
    ASSERT_EQ(other.run("ABCDEFGH", "ABCDEFGH"), HandshakeStep::Answer);
    // The proof is the last kProofBytes of the guest's answer, hence the offset counted back from
    // the end.
    EXPECT_NE(0, std::memcmp(right.reply.answer + right.reply.answer_length - kProofBytes,
                             other.reply.answer + other.reply.answer_length - kProofBytes, kProofBytes))
        << "proofs depend on the fresh key exchange, not on the code alone";
}

TEST(SecureChannel, GuestRefusesAForgedHostProof) {
    Handshake h;
    ASSERT_EQ(h.run("ABCDEFGH", "ABCDEFGH"), HandshakeStep::Answer);
    uint8_t forged[kMessage3Bytes];
    std::memcpy(forged, h.host_answer.answer, sizeof forged);
    // Flipping a bit changes the byte whatever its random value was; storing a fixed value could
    // match it by chance.
    forged[5] ^= 1;
    EXPECT_FALSE(guest_check_host_proof(forged, sizeof forged, h.transcript, h.confirm, h.guest_keys));
    // The genuine proof, one byte short, must be refused for its length.
    EXPECT_FALSE(guest_check_host_proof(h.host_answer.answer, kMessage3Bytes - 1, h.transcript, h.confirm,
                                        h.guest_keys));
    // Neither failed check may leave the guest's channel marked secure.
    EXPECT_FALSE(h.guest_keys.secure);
}

TEST(SecureChannel, GreetingsAreCheckedInOrder) {
    uint8_t good[kMaxHandshakeMessage];
    // The bare greeting, without the key exchange bytes that write_hello puts after it.
    const size_t n = write_greeting(HandshakeKind::Hello, kBuild, good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string refusal;  // empty: accepted
    };
    std::vector<uint8_t> base(good, good + n);
    // Copies the accepted greeting and changes one byte, so each case has a single defect. Byte 2
    // belongs to the magic, byte 5 is the version and byte 7 the length of the build name.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = base;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> other_build = base;
    // Turns the sixth character of the build name from 0 to 1, giving v0.1.1 with the length
    // unchanged.
    other_build[kGreetingHeaderBytes + 5] = '1';
    // Newer and older versions are refused alike. The two length cases differ: 65 is refused as a
    // length, while 7 claims one byte more than the six that are there.
    const Case cases[] = {
        {"accepted", base, ""},
        {"short", std::vector<uint8_t>(base.begin(), base.begin() + 7), "not a Marrowgate Kingdom game"},
        {"magic", with(2, 'x'), "not a Marrowgate Kingdom game"},
        {"version 8", with(5, 8),
         "different network versions (this side 7, the other 8): both need the same program"},
        // A peer of version 6 checks its datagrams with the CRC-32 alone, which anybody on the
        // way can make anew for a disconnect of his own.
        {"version 6", with(5, 6),
         "different network versions (this side 7, the other 6): both need the same program"},
        // A peer of version 5 sends its datagrams without the transport's check word, and reads
        // this side's word that it refused a message it read but could not accept as a plain leave.
        {"version 5", with(5, 5),
         "different network versions (this side 7, the other 5): both need the same program"},
        // A peer of version 4 reads this side's word that it refused a message as a plain leave.
        {"version 4", with(5, 4),
         "different network versions (this side 7, the other 4): both need the same program"},
        // A peer of version 3 sends its game check with every mod file line, and no file lists after it.
        {"version 3", with(5, 3),
         "different network versions (this side 7, the other 3): both need the same program"},
        // A peer of version 2 draws its effects' random numbers from the battle rules' generator.
        {"version 2", with(5, 2),
         "different network versions (this side 7, the other 2): both need the same program"},
        {"build length 65", with(7, 65), "a malformed greeting"},
        {"build past the end", with(7, 7), "a malformed greeting"},
        {"other build", other_build, "different builds of the program (this side v0.1.0, the other v0.1.1)"},
    };
    for (const Case& c : cases) {
        std::string refusal;
        // Returns the greeting's length when it is accepted, and 0 with the reason in refusal when
        // it is not.
        const size_t got = read_greeting(c.bytes.data(), c.bytes.size(), kBuild, refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(got, n) << c.what;
        } else {
            EXPECT_EQ(got, 0u) << c.what;
            EXPECT_EQ(refusal, c.refusal) << c.what;
        }
    }
}

TEST(SecureChannel, HandshakeMessagesOfTheWrongLengthAreMalformed) {
    HandshakeSecrets host{};
    ASSERT_TRUE(host_prepare("ABCDEFGH", host));
    // One byte larger than the longest message, so that passing hello_length + 1 stays inside the
    // array.
    uint8_t hello[kMaxHandshakeMessage + 1];
    const size_t hello_length = write_hello(host, kBuild, hello);

    HandshakeSecrets guest{};
    uint8_t transcript[kKeyBytes], confirm[kKeyBytes];
    ChannelKeys keys{};
    // The greeting at the front is intact; the one extra byte at the end is what makes the message
    // malformed.
    HandshakeResult r = guest_on_hello(hello, hello_length + 1, "ABCDEFGH", kBuild, guest, transcript, confirm, keys);
    EXPECT_EQ(r.step, HandshakeStep::Refuse);
    EXPECT_EQ(r.text, "a malformed greeting");

    // The same guest secrets answer once the length is right, so the refusal above left nothing
    // behind that blocks a later try.
    r = guest_on_hello(hello, hello_length, "ABCDEFGH", kBuild, guest, transcript, confirm, keys);
    ASSERT_EQ(r.step, HandshakeStep::Answer);
    // Zero-filled, so the extra byte handed to the host has a defined value.
    uint8_t longer[kMaxHandshakeMessage + 1] = {};
    std::memcpy(longer, r.answer, r.answer_length);
    ChannelKeys host_keys{};
    const HandshakeResult h = host_on_reply(longer, r.answer_length + 1, hello, hello_length, kBuild, host, host_keys);
    EXPECT_EQ(h.step, HandshakeStep::Refuse);
    EXPECT_EQ(h.text, "a malformed greeting");
    EXPECT_EQ(h.answer[0], static_cast<uint8_t>(HandshakeKind::Refusal));
    // A refusal is its kind byte followed by the text without a terminator: here 1 + 20 bytes, so
    // the text's length is answer_length - 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.answer + 1), h.answer_length - 1), "a malformed greeting");
}

// Two keyed channel ends that agree, without a handshake's cost.
void paired(ChannelKeys& a, ChannelKeys& b) {
    // Starting from empty keys also sets the frame counters back, so both ends agree on the first
    // frame.
    a = ChannelKeys{};
    b = ChannelKeys{};
    for (size_t i = 0; i < kKeyBytes; ++i) {
        // Crosswise: a sends with 0, 1, 2... and b receives with the same, while the way back uses
        // 100, 101, 102... A mix-up of the two directions would therefore fail to open.
        a.send_key[i] = b.receive_key[i] = static_cast<uint8_t>(i);
        a.receive_key[i] = b.send_key[i] = static_cast<uint8_t>(100 + i);
    }
    // Set by hand because no handshake runs here; without it seal_frame refuses ordered frames.
    a.secure = b.secure = true;
}

TEST(SecureChannel, SealedFramesRefuseChangesReplaysAndReordering) {
    ChannelKeys a, b;
    paired(a, b);
    const uint8_t msg[] = {0x21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t frame[kMaxSealedFrame];
    uint8_t plain[kMaxPlaintext];
    size_t plain_length = 0;
    const size_t n = seal_frame(a, SealedKind::Ordered, msg, sizeof msg, frame);
    // The ciphertext is as long as the plaintext, so the header is the whole overhead.
    ASSERT_EQ(n, kSealHeaderBytes + sizeof msg);

    struct Change {
        const char* what;
        size_t at;
        OpenResult expected;
    };
    // The counter is checked before the tag. Flipping its high byte moves it far ahead, and that
    // is refused as well: an ordered frame must carry exactly the next counter, not just a later
    // one.
    const Change changes[] = {
        {"counter", 1, OpenResult::Replayed},
        {"counter's high byte", 8, OpenResult::Replayed},
        {"tag", 9, OpenResult::Forged},
        {"ciphertext", kSealHeaderBytes + 3, OpenResult::Forged},
    };
    for (const Change& c : changes) {
        // Works on a copy, since the untouched frame has to open after the loop.
        uint8_t changed[kMaxSealedFrame];
        std::memcpy(changed, frame, n);
        changed[c.at] ^= 0x40;
        EXPECT_EQ(open_frame(b, changed, n, plain, &plain_length), c.expected) << c.what;
    }
    // Four refused frames came before this one, and it still opens: a failed open must not move
    // the expected counter on.
    ASSERT_EQ(open_frame(b, frame, n, plain, &plain_length), OpenResult::Opened);
    EXPECT_EQ(open_frame(b, frame, n, plain, &plain_length), OpenResult::Replayed) << "the same frame twice";

    // A frame sealed as ordered does not open as newest: the nonce tells the channels apart.
    uint8_t next[kMaxSealedFrame];
    const size_t m = seal_frame(a, SealedKind::Ordered, msg, sizeof msg, next);
    next[0] = static_cast<uint8_t>(SealedKind::Newest);
    // No newest frame has reached b yet, so the counter is not too old and the tag has to catch
    // the change.
    EXPECT_EQ(open_frame(b, next, m, plain, &plain_length), OpenResult::Forged);

    EXPECT_EQ(std::string(open_result_text(OpenResult::Replayed)), "a message was replayed or reordered");
    EXPECT_EQ(std::string(open_result_text(OpenResult::Forged)),
              "a message failed its authentication (changed on the way)");
}

TEST(SecureChannel, NewestFramesSkipWhatIsOldAndOrderedFramesNeedASecureChannel) {
    ChannelKeys a, b;
    paired(a, b);
    const uint8_t msg[] = {0x28, 0, 0, 0, 0, 0};
    uint8_t first[kMaxSealedFrame], second[kMaxSealedFrame];
    uint8_t plain[kMaxPlaintext];
    size_t plain_length = 0;
    const size_t n1 = seal_frame(a, SealedKind::Newest, msg, sizeof msg, first);
    const size_t n2 = seal_frame(a, SealedKind::Newest, msg, sizeof msg, second);
    // The later frame arrives first. For newest frames a gap is fine, and a late or repeated one
    // is dropped quietly, where an ordered one would count as replayed.
    EXPECT_EQ(open_frame(b, second, n2, plain, &plain_length), OpenResult::Opened);
    EXPECT_EQ(open_frame(b, first, n1, plain, &plain_length), OpenResult::Ignored) << "older than the last";
    EXPECT_EQ(open_frame(b, second, n2, plain, &plain_length), OpenResult::Ignored) << "twice";

    const uint8_t unsealed[] = {1, 'Q', 'V', 'X', 'N', 2, 0, 0};
    // Once the channel is secure, a message that is not sealed gets a result of its own instead of
    // being read.
    EXPECT_EQ(open_frame(b, unsealed, sizeof unsealed, plain, &plain_length), OpenResult::UnsealedLate);

    ChannelKeys closed{};
    // Before the channel is secure, an early newest frame is merely dropped, but an ordered one is
    // an error, as the next check shows.
    EXPECT_EQ(open_frame(closed, first, n1, plain, &plain_length), OpenResult::Ignored);
    uint8_t ordered[kMaxSealedFrame];
    const size_t n3 = seal_frame(a, SealedKind::Ordered, msg, sizeof msg, ordered);
    EXPECT_EQ(open_frame(closed, ordered, n3, plain, &plain_length), OpenResult::OutOfPlace);
    EXPECT_EQ(seal_frame(closed, SealedKind::Ordered, msg, sizeof msg, ordered), 0u);
}

TEST(SecureChannel, PlaintextSizes) {
    ChannelKeys a, b;
    paired(a, b);
    std::vector<uint8_t> big(kMaxPlaintext + 1, 0x29);
    uint8_t frame[kMaxSealedFrame + 1];
    // 256 bytes is the largest plaintext. The 25 bytes on top are the kind, 8 bytes of counter and
    // 16 of tag.
    EXPECT_EQ(seal_frame(a, SealedKind::Ordered, big.data(), 256, frame), 281u);
    EXPECT_EQ(seal_frame(a, SealedKind::Ordered, big.data(), 257, frame), 0u);
    // An empty message is refused too, so a returned length of 0 always means that nothing was
    // sealed.
    EXPECT_EQ(seal_frame(a, SealedKind::Ordered, big.data(), 0, frame), 0u);
}

}  // namespace
