/*
 * Proves to host and guest that both hold the same join code, without sending it, and then seals
 * their messages with keys that come out of that exchange. The host prepares its secrets and sends
 * a hello; the guest derives the keys from it and answers with its element and a proof; the host
 * checks that proof and returns its own, which the guest checks last. Each side marks its
 * ChannelKeys secure only after the other's proof has matched, and seal_frame and open_frame
 * depend on that mark. From then on the counters in ChannelKeys give each frame its nonce and its
 * place, so one set of keys must serve one connection. Separate keys, hashed from the channel's,
 * make the short check word of a datagram.
 */
#include "port/src/online/secure_channel.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "port/src/system/os_services.h"

namespace online {
namespace {

constexpr uint8_t kMagic[4] = {'Q', 'V', 'X', 'N'};
// The memory and the passes both change the stretched result, so two programs that differ in
// either one end in "wrong join code" even with equal codes.
constexpr size_t kStretchMiB = 16;
constexpr unsigned kStretchPasses = 3;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t kSealedAdBytes = 9;  // the frame's kind and counter
// A sealed frame starts with the kind (1 byte), the counter (8) and the tag (16), 25 bytes in all;
// the ciphertext follows and is as long as the plaintext.
static_assert(kSealedAdBytes + kTagBytes == kSealHeaderBytes);
static_assert(kNonceBytes == 24);
static_assert(crypto_core_ristretto255_BYTES == kKeyBytes && crypto_core_ristretto255_SCALARBYTES == kKeyBytes);
static_assert(crypto_pwhash_SALTBYTES == kSaltBytes);

// The protocol's labels, the same on both sides.
constexpr std::string_view kGeneratorLabel = "QVXN-cpace";
constexpr std::string_view kConfirmLabel = "QVXN-conf";
constexpr std::string_view kGuestProofLabel = "QVXN-guest";
constexpr std::string_view kHostProofLabel = "QVXN-host";
constexpr std::string_view kKeyLabel = "QVXN-keys";
constexpr std::string_view kDatagramLabel = "QVXN-datagram";
static_assert(kGuestProofLabel.size() == 10 && kHostProofLabel.size() == 9 && kKeyLabel.size() == 9);

// The library picks its fastest code paths once; every entry point below asks first.
bool sodium_ready() {
    // sodium_init returns 1 when the library was already set up, which counts as ready too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Keyed (or, with no key, plain) BLAKE2b over the concatenation of parts.
struct Part {
    const void* data;
    size_t size;
};
// A key, when given, must be kKeyBytes long. The parts are joined with no mark between them, so
// callers pass fixed sizes or, as in a greeting, data that carries its own length.
void blake2b(uint8_t* out, size_t out_size, const uint8_t* key, std::initializer_list<Part> parts) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, key, key != nullptr ? kKeyBytes : 0, out_size);
    for (const Part& p : parts) crypto_generichash_update(&state, static_cast<const uint8_t*>(p.data), p.size);
    crypto_generichash_final(&state, out, out_size);
    sodium_memzero(&state, sizeof state);
}
Part text(std::string_view s) { return {s.data(), s.size()}; }

// The generator that only the code's holders can make, from the stretched code and salt.
void make_generator(HandshakeSecrets& s) {
    uint8_t hash[crypto_core_ristretto255_HASHBYTES];
    // The stretched code is the hash key, so two sides with different codes get different
    // generators. Their shared elements then differ as well, and the proofs cannot match.
    blake2b(hash, sizeof hash, s.stretched, {text(kGeneratorLabel), {s.salt, kSaltBytes}});
    crypto_core_ristretto255_from_hash(s.generator, hash);
    sodium_memzero(hash, sizeof hash);
}

// Needs the generator, so make_generator has to run first. The random bytes are wider than a
// scalar so that reducing them by the group's order leaves next to no bias. False when the system
// gives no random bytes, the scalar comes out zero or the multiplication fails.
bool make_key_pair(HandshakeSecrets& s) {
    uint8_t wide[crypto_core_ristretto255_NONREDUCEDSCALARBYTES];
    if (!os_random_bytes(wide, sizeof wide)) return false;
    crypto_core_ristretto255_scalar_reduce(s.scalar, wide);
    sodium_memzero(wide, sizeof wide);
    if (sodium_is_zero(s.scalar, kKeyBytes)) return false;
    return crypto_scalarmult_ristretto255(s.element, s.scalar, s.generator) == 0;
}

// Transcript T over message 1 and message 2 up to the guest's element.
void transcript_of(const uint8_t* hello, size_t hello_length, const uint8_t* reply, size_t reply_prefix,
                   uint8_t out[kKeyBytes]) {
    // The reply is hashed without its proof, since the proof is itself made from this transcript.
    // Both sides must pass the very bytes that were sent, or all that is derived from them
    // differs.
    blake2b(out, kKeyBytes, nullptr, {{hello, hello_length}, {reply, reply_prefix}});
}

// The shared element, the confirmation key and the two directions' keys. False
// when the other side's element is not a valid group element.
bool derive(const HandshakeSecrets& own, const uint8_t* other_element, const uint8_t transcript[kKeyBytes],
            bool host, uint8_t confirm[kKeyBytes], ChannelKeys& keys) {
    uint8_t shared[kKeyBytes];
    // Fails on bytes that encode no group element and on a result that is the identity, which
    // would make the shared value the same for any scalar.
    if (crypto_scalarmult_ristretto255(shared, own.scalar, other_element) != 0) return false;
    blake2b(confirm, kKeyBytes, own.stretched, {text(kConfirmLabel), {shared, kKeyBytes}, {transcript, kKeyBytes}});
    uint8_t k[2 * kKeyBytes];
    // The confirmation key and these 64 bytes come from the same key and inputs; only the label
    // keeps them apart.
    blake2b(k, sizeof k, own.stretched, {text(kKeyLabel), {shared, kKeyBytes}, {transcript, kKeyBytes}});
    // The first half serves host to guest and the second half guest to host, so one side's send
    // key is the other's receive key. Swapping the halves on one side alone would make every frame
    // fail its authentication.
    std::memcpy(keys.send_key, host ? k : k + kKeyBytes, kKeyBytes);
    std::memcpy(keys.receive_key, host ? k + kKeyBytes : k, kKeyBytes);
    // Both ends count from 0 under the fresh keys. The secure flag is left alone here, because the
    // other side has proved nothing to this function.
    keys.ordered_send = 0;
    keys.ordered_receive = 0;
    keys.newest_send = 0;
    keys.newest_last = 0;
    keys.newest_seen = false;
    sodium_memzero(shared, sizeof shared);
    sodium_memzero(k, sizeof k);
    return true;
}

// Each side has its own label, so a proof sent back to its maker does not pass as the other
// side's. The transcript ties it to this one exchange.
void proof(const uint8_t confirm[kKeyBytes], std::string_view label, const uint8_t transcript[kKeyBytes],
           uint8_t out[kProofBytes]) {
    blake2b(out, kProofBytes, confirm, {text(label), {transcript, kKeyBytes}});
}

// The counter fills bytes 0 to 7 and the kind byte 8; the rest stay zero. Ordered and newest
// frames share a key but count separately, so without byte 8 the fifth frame of each would use the
// same nonce.
void nonce_for(uint64_t counter, SealedKind kind, uint8_t nonce[kNonceBytes]) {
    std::memset(nonce, 0, kNonceBytes);
    platform::store_le64(nonce, counter);
    nonce[8] = kind == SealedKind::Newest ? 1 : 0;
}

// The result keeps the whole sentence for this side, while the answer to be sent holds it cut to
// kMaxRefusalText.
HandshakeResult refuse(std::string text) {
    HandshakeResult r{};
    r.step = HandshakeStep::Refuse;
    r.text = std::move(text);
    r.answer_length = write_refusal(r.text, r.answer);
    return r;
}

}  // namespace

// A build text longer than kMaxBuildText is cut, and read_greeting cuts its own side alike before
// it compares. Returns the offset at which the caller appends its tail.
size_t write_greeting(HandshakeKind kind, std::string_view build, uint8_t* out) {
    const size_t n = std::min(build.size(), kMaxBuildText);
    out[0] = static_cast<uint8_t>(kind);
    std::memcpy(out + 1, kMagic, sizeof kMagic);
    platform::store_le16(out + 5, kNetworkVersion);
    out[7] = static_cast<uint8_t>(n);
    std::memcpy(out + kGreetingHeaderBytes, build.data(), n);
    return kGreetingHeaderBytes + n;
}

// Returns the offset of the bytes after the build text, or 0 with the reason in refusal; 0 is free
// for that because a good greeting has at least its header. The version is compared before the
// build text is read, as another version may lay out the rest differently.
size_t read_greeting(const uint8_t* message, size_t length, std::string_view own_build, std::string& refusal) {
    char line[200];
    if (length < kGreetingHeaderBytes || std::memcmp(message + 1, kMagic, sizeof kMagic) != 0) {
        refusal = "not a Marrowgate Kingdom game";
        return 0;
    }
    const uint16_t version = platform::load_le16(message + 5);
    if (version != kNetworkVersion) {
        std::snprintf(line, sizeof line,
                      "different network versions (this side %d, the other %u): both need the same program",
                      kNetworkVersion, version);
        refusal = line;
        return 0;
    }
    const size_t n = message[7];
    // The length byte comes from the other side and can say up to 255, so it is held against both
    // the limit and the bytes that really arrived before the view is made.
    if (n > kMaxBuildText || length < kGreetingHeaderBytes + n) {
        refusal = "a malformed greeting";
        return 0;
    }
    const std::string_view other(reinterpret_cast<const char*>(message + kGreetingHeaderBytes), n);
    if (other != own_build.substr(0, kMaxBuildText)) {
        // The other side's text is only ever an argument, and printed as far as it is legible.
        std::string shown(other);
        // A zero byte becomes '?' too, so c_str() below does not stop early, and a line feed
        // cannot split the printed line.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
        std::snprintf(line, sizeof line, "different builds of the program (this side %.*s, the other %s)",
                      static_cast<int>(std::min(own_build.size(), kMaxBuildText)), own_build.data(), shown.c_str());
        refusal = line;
        return 0;
    }
    return kGreetingHeaderBytes + n;
}

// Slow on purpose, so that each guess at a code costs 16 MiB and three passes; the caller waits
// for it. The same code with another salt gives an unrelated result.
bool stretch_join_code(std::string_view code, const uint8_t salt[kSaltBytes], uint8_t out[kKeyBytes]) {
    const uint64_t start = os_monotonic_ns();
    if (!sodium_ready()) return false;
    if (crypto_pwhash(out, kKeyBytes, code.data(), code.size(), salt, kStretchPasses, kStretchMiB << 20,
                      crypto_pwhash_ALG_ARGON2I13) != 0)
        return false;
    std::printf("[net] join code stretched (Argon2i, %d MB, %d passes) in %.0f ms\n", static_cast<int>(kStretchMiB),
                static_cast<int>(kStretchPasses), static_cast<double>(os_monotonic_ns() - start) / 1e6);
    return true;
}

// The order matters: the salt goes into the stretching, the stretched code into the generator and
// the generator into the key pair. After false the secrets may be half filled and must not go into
// a hello.
bool host_prepare(std::string_view code, HandshakeSecrets& secrets) {
    secrets_wipe(secrets);
    if (!os_random_bytes(secrets.salt, kSaltBytes)) return false;
    if (!stretch_join_code(code, secrets.salt, secrets.stretched)) return false;
    secrets.has_stretched = true;
    make_generator(secrets);
    return make_key_pair(secrets);
}

// The caller has to keep these exact bytes, since host_on_reply hashes them into the transcript.
size_t write_hello(const HandshakeSecrets& host, std::string_view build, uint8_t* out) {
    size_t n = write_greeting(HandshakeKind::Hello, build, out);
    std::memcpy(out + n, host.salt, kSaltBytes);
    std::memcpy(out + n + kSaltBytes, host.element, kKeyBytes);
    return n + kMessage1Tail;
}

// The text carries neither a length nor a final zero; its end is the end of the message.
size_t write_refusal(std::string_view text, uint8_t* out) {
    const size_t n = std::min(text.size(), kMaxRefusalText);
    out[0] = static_cast<uint8_t>(HandshakeKind::Refusal);
    std::memcpy(out + 1, text.data(), n);
    return 1 + n;
}

HandshakeResult guest_on_hello(const uint8_t* message, size_t length, std::string_view code, std::string_view build,
                               HandshakeSecrets& secrets, uint8_t transcript[kKeyBytes], uint8_t confirm[kKeyBytes],
                               ChannelKeys& keys) {
    std::string refusal;
    // The greeting is checked before the join code is stretched, so a different program is refused
    // without that cost.
    const size_t greeting = read_greeting(message, length, build, refusal);
    if (greeting == 0) return refuse(refusal);
    if (length != greeting + kMessage1Tail) return refuse("a malformed greeting");

    HandshakeResult r{};
    secrets_wipe(secrets);
    // With the host's salt and the same code, the guest arrives at the host's stretched secret and
    // generator.
    std::memcpy(secrets.salt, message + greeting, kSaltBytes);
    if (!stretch_join_code(code, secrets.salt, secrets.stretched)) {
        r.step = HandshakeStep::NoResources;
        return r;
    }
    secrets.has_stretched = true;
    make_generator(secrets);
    if (!make_key_pair(secrets)) {
        r.step = HandshakeStep::NoResources;
        return r;
    }
    size_t n = write_greeting(HandshakeKind::Reply, build, r.answer);
    std::memcpy(r.answer + n, secrets.element, kKeyBytes);
    n += kKeyBytes;
    // Here n covers the greeting and the element, and the proof goes in right after them at the
    // same offset. The caller keeps transcript and confirm for guest_check_host_proof; until that
    // succeeds the keys are not marked secure.
    transcript_of(message, length, r.answer, n, transcript);
    // A host element that is no group element cannot come from the code's holder.
    if (!derive(secrets, message + greeting + kSaltBytes, transcript, false, confirm, keys))
        return refuse("a malformed greeting");
    proof(confirm, kGuestProofLabel, transcript, r.answer + n);
    r.answer_length = n + kProofBytes;
    r.step = HandshakeStep::Answer;
    return r;
}

HandshakeResult host_on_reply(const uint8_t* message, size_t length, const uint8_t* hello, size_t hello_length,
                              std::string_view build, const HandshakeSecrets& host, ChannelKeys& keys) {
    std::string refusal;
    const size_t greeting = read_greeting(message, length, build, refusal);
    if (greeting == 0) return refuse(refusal);
    if (length != greeting + kMessage2Tail) return refuse("a malformed greeting");

    uint8_t transcript[kKeyBytes];
    uint8_t confirm[kKeyBytes];
    uint8_t expected[kProofBytes];
    // The greeting plus one element is the same stretch of the reply that the guest hashed before
    // it added its proof.
    transcript_of(hello, hello_length, message, greeting + kKeyBytes, transcript);
    // The keys are derived into a local copy, so a failed reply leaves the caller's keys as they
    // were.
    ChannelKeys derived{};
    const bool valid = derive(host, message + greeting, transcript, true, confirm, derived);
    if (valid) proof(confirm, kGuestProofLabel, transcript, expected);
    // When derive fails, expected was not filled, and the test of valid first keeps it from being
    // read. The comparison takes the same time wherever the bytes differ.
    if (!valid || crypto_verify_32(expected, message + greeting + kKeyBytes) != 0) {
        HandshakeResult r = refuse("wrong join code");
        // The guest gets an ordinary refusal; only the step tells the host's caller that the code
        // was wrong rather than the program different.
        r.step = HandshakeStep::WrongCode;
        channel_wipe(derived);
        sodium_memzero(confirm, sizeof confirm);
        return r;
    }
    HandshakeResult r{};
    r.step = HandshakeStep::Answer;
    r.answer[0] = static_cast<uint8_t>(HandshakeKind::HostProof);
    proof(confirm, kHostProofLabel, transcript, r.answer + 1);
    r.answer_length = kMessage3Bytes;
    keys = derived;
    // The guest's proof has matched, so the host can seal at once, while the guest must wait for
    // the answer built above.
    keys.secure = true;
    channel_wipe(derived);
    sodium_memzero(confirm, sizeof confirm);
    return r;
}

bool guest_check_host_proof(const uint8_t* message, size_t length, const uint8_t transcript[kKeyBytes],
                            const uint8_t confirm[kKeyBytes], ChannelKeys& keys) {
    if (length != kMessage3Bytes || message[0] != static_cast<uint8_t>(HandshakeKind::HostProof)) return false;
    uint8_t expected[kProofBytes];
    proof(confirm, kHostProofLabel, transcript, expected);
    if (crypto_verify_32(expected, message + 1) != 0) return false;
    keys.secure = true;
    return true;
}

// Returns the frame's length, or 0 with the counter unmoved when the keys are not secure or the
// plaintext is empty or too long. The frame buffer needs kSealHeaderBytes more than the plaintext.
size_t seal_frame(ChannelKeys& keys, SealedKind kind, const uint8_t* plain, size_t plain_length, uint8_t* frame) {
    if (!sodium_ready() || !keys.secure || plain_length < 1 || plain_length > kMaxPlaintext) return 0;
    uint64_t& counter = kind == SealedKind::Newest ? keys.newest_send : keys.ordered_send;
    frame[0] = static_cast<uint8_t>(kind);
    platform::store_le64(frame + 1, counter);
    uint8_t nonce[kNonceBytes];
    nonce_for(counter, kind, nonce);
    unsigned long long tag_length = 0;
    // The kind and counter travel readable but are authenticated with the text, so they must be in
    // the frame before this call; changing either makes the other side's check fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(frame + kSealHeaderBytes, frame + kSealedAdBytes, &tag_length,
                                                        plain, plain_length, frame, kSealedAdBytes, nullptr, nonce,
                                                        keys.send_key);
    // Moving on after each frame keeps the nonce from repeating under this key. Ordered frames
    // must then be sent in the order they were sealed, as the receiver takes only the next number.
    ++counter;
    return kSealHeaderBytes + plain_length;
}

const char* open_result_text(OpenResult result) {
    switch (result) {
    case OpenResult::OutOfPlace: return "a sealed message out of place";
    case OpenResult::Replayed: return "a message was replayed or reordered";
    case OpenResult::Forged: return "a message failed its authentication (changed on the way)";
    case OpenResult::UnsealedLate: return "an unsealed message after the handshake";
    case OpenResult::Opened:
    case OpenResult::Ignored: break;
    }
    return "";
}

// Tells the kinds apart by the first byte and moves a receive counter only after the tag was good.
// The plaintext may be used only when the result is Opened.
OpenResult open_frame(ChannelKeys& keys, const uint8_t* frame, size_t length, uint8_t* plain, size_t* plain_length) {
    const bool fits = sodium_ready() && length > kSealHeaderBytes && length <= kMaxSealedFrame;
    const auto open_with = [&](SealedKind kind, uint64_t counter) {
        uint8_t nonce[kNonceBytes];
        nonce_for(counter, kind, nonce);
        *plain_length = length - kSealHeaderBytes;
        return crypto_aead_xchacha20poly1305_ietf_decrypt_detached(plain, nullptr, frame + kSealHeaderBytes,
                                                                   *plain_length, frame + kSealedAdBytes, frame,
                                                                   kSealedAdBytes, nonce, keys.receive_key) == 0;
    };
    if (length >= 1 && frame[0] == static_cast<uint8_t>(SealedKind::Newest)) {
        if (!keys.secure || !fits) return OpenResult::Ignored;
        const uint64_t counter = platform::load_le64(frame + 1);
        // Gaps are allowed but no step back: after 7, frame 9 opens and a late 8 is ignored.
        // newest_seen is needed because the first frame has counter 0, which equals the starting
        // newest_last.
        if (keys.newest_seen && counter <= keys.newest_last) return OpenResult::Ignored;
        if (!open_with(SealedKind::Newest, counter)) return OpenResult::Forged;
        // Kept only once the frame is authenticated; otherwise a forged huge counter would make
        // all later real frames look old.
        keys.newest_last = counter;
        keys.newest_seen = true;
        return OpenResult::Opened;
    }
    if (length >= 1 && frame[0] == static_cast<uint8_t>(SealedKind::Ordered)) {
        if (!keys.secure || !fits) return OpenResult::OutOfPlace;
        const uint64_t counter = platform::load_le64(frame + 1);
        // Ordered frames allow no gap: after 0 and 1 only 2 is taken, and both a repeated 1 and an
        // early 3 give Replayed.
        if (counter != keys.ordered_receive) return OpenResult::Replayed;
        if (!open_with(SealedKind::Ordered, counter)) return OpenResult::Forged;
        ++keys.ordered_receive;
        return OpenResult::Opened;
    }
    // Any other first byte, or an empty message, is let pass as Ignored during the handshake and
    // refused once the keys are secure.
    return keys.secure ? OpenResult::UnsealedLate : OpenResult::Ignored;
}

void secrets_wipe(HandshakeSecrets& secrets) { sodium_memzero(&secrets, sizeof secrets); }
// Zeroing the whole struct also clears the secure flag, so seal_frame returns 0 afterwards.
void channel_wipe(ChannelKeys& keys) { sodium_memzero(&keys, sizeof keys); }

// Hashing each direction's key under its own label keeps the sides mirrored, one's send key being
// the other's receive key, and keeps the frame keys out of the datagram check.
void datagram_keys_of(const ChannelKeys& keys, DatagramKeys& out) {
    if (!sodium_ready()) return;
    blake2b(out.send, kDatagramKeyBytes, keys.send_key, {text(kDatagramLabel)});
    blake2b(out.receive, kDatagramKeyBytes, keys.receive_key, {text(kDatagramLabel)});
}

// The parts are hashed as one run, so it makes no difference how a datagram is cut: pieces of 4
// and 8 bytes give the same word as one of 12.
uint32_t datagram_check(const uint8_t key[kDatagramKeyBytes], const DatagramPart* parts, size_t count) {
    // BLAKE2b's shortest output; its first four bytes are the word.
    uint8_t out[crypto_generichash_BYTES_MIN];
    crypto_generichash_state state;
    crypto_generichash_init(&state, key, kDatagramKeyBytes, sizeof out);
    for (size_t i = 0; i < count; ++i)
        crypto_generichash_update(&state, static_cast<const uint8_t*>(parts[i].data), parts[i].size);
    crypto_generichash_final(&state, out, sizeof out);
    uint32_t word;
    std::memcpy(&word, out, sizeof word);
    return word;
}

void datagram_keys_wipe(DatagramKeys& keys) { sodium_memzero(&keys, sizeof keys); }

}  // namespace online
