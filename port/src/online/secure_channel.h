#pragma once
// The handshake that proves both sides know the same join code, and the sealed,
// numbered frames of the channel it sets up. Wire layouts are little-endian.
//
// The code is stretched with Argon2i and turned into a password-derived group
// generator (ristretto255); each side's public element is its secret scalar times
// that generator, so the shared secret exists only for two sides that stretched
// the same code, and the proofs are keyed by that shared secret. A plain X25519
// exchange with proofs keyed by the stretched code would let anyone who saw one
// handshake test code guesses offline against its proofs; here neither an
// eavesdropper nor a false host learns anything to test guesses against. Each
// guess costs a connection and an Argon2i run, so the host needs no back-off and
// a wrong code never keeps the next guest out.
//
// Pure computation on caller-owned records: the session around it (ENet, states,
// the plaintexts' dispatch) owns them and wipes them with channel_wipe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace online {

// Raised also when two builds would play the same inputs apart, as when the
// effects draw their random numbers from another generator, or when the game
// check is exchanged in other messages, or when a leave says something an older
// build reads as another thing (a refused message, or one read but not accepted, as a
// plain leave), or when the transport's datagrams change shape (each carries a CRC-32
// check since version 6, a keyed check once the channel's keys are agreed since version 7).
constexpr uint16_t kNetworkVersion = 7;
constexpr size_t kGreetingHeaderBytes = 8;  // kind, magic "QVXN", version, build length
constexpr size_t kMaxBuildText = 64;
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;
constexpr size_t kProofBytes = 32;
constexpr size_t kMessage1Tail = kSaltBytes + kKeyBytes;    // after the greeting
constexpr size_t kMessage2Tail = kKeyBytes + kProofBytes;   // after the greeting
constexpr size_t kMessage3Bytes = 1 + kProofBytes;
constexpr size_t kMaxRefusalText = 119;
constexpr size_t kMaxHandshakeMessage = kGreetingHeaderBytes + kMaxBuildText + kMessage2Tail;
constexpr size_t kSealHeaderBytes = 25;  // kind, counter, tag
constexpr size_t kMaxPlaintext = 256;
constexpr size_t kMaxSealedFrame = kSealHeaderBytes + kMaxPlaintext;

enum class HandshakeKind : uint8_t { Hello = 1, Reply = 2, HostProof = 3, Refusal = 4 };
enum class SealedKind : uint8_t { Ordered = 0x10, Newest = 0x11 };

// Writes the greeting of a message of this kind with this side's build text (cut to
// 64 bytes) into out (room for 72 bytes); answers its length.
size_t write_greeting(HandshakeKind kind, std::string_view build, uint8_t* out);

// Checks a received greeting against this side's build text: its length, or 0 with
// the refusal sentence in refusal.
size_t read_greeting(const uint8_t* message, size_t length, std::string_view own_build, std::string& refusal);

// A side's secrets for one handshake.
struct HandshakeSecrets {
    uint8_t salt[kSaltBytes];
    uint8_t stretched[kKeyBytes];
    bool has_stretched;
    uint8_t generator[kKeyBytes];
    uint8_t scalar[kKeyBytes];
    uint8_t element[kKeyBytes];  // scalar times generator: the public part
};

// The channel's keys and counters after the handshake.
struct ChannelKeys {
    uint8_t send_key[kKeyBytes];
    uint8_t receive_key[kKeyBytes];
    uint64_t ordered_send;
    uint64_t ordered_receive;  // the next counter expected
    uint64_t newest_send;
    uint64_t newest_last;  // the last accepted newest counter
    bool newest_seen;
    bool secure;
};

// Stretches the normalised join code with the salt (Argon2i, 16 MiB, 3 passes, 1
// lane) and prints how long it took; false when the memory cannot be had.
bool stretch_join_code(std::string_view code, const uint8_t salt[kSaltBytes], uint8_t out[kKeyBytes]);

// The host's start: a fresh salt, the stretched code and the key pair. False when
// the random source or the memory fails.
bool host_prepare(std::string_view code, HandshakeSecrets& secrets);
// Message 1 (greeting, salt, the host's element) into out; its length.
size_t write_hello(const HandshakeSecrets& host, std::string_view build, uint8_t* out);

// What a handshake step decided.
enum class HandshakeStep {
    Answer,       // send the answer; the host's reply also brings the channel up
    Refuse,       // send a refusal with the sentence, then give up this peer
    WrongCode,    // host: the guest's proof does not match
    NoResources,  // memory or random source failed
};

struct HandshakeResult {
    HandshakeStep step;
    std::string text;  // the refusal sentence
    uint8_t answer[kMaxHandshakeMessage];
    size_t answer_length;
};

// Guest on message 1: answers message 2 and sets the channel's keys; the host's
// proof is then checked with guest_check_host_proof. transcript keeps T for it.
HandshakeResult guest_on_hello(const uint8_t* message, size_t length, std::string_view code, std::string_view build,
                               HandshakeSecrets& secrets, uint8_t transcript[kKeyBytes], uint8_t confirm[kKeyBytes],
                               ChannelKeys& keys);
// Host on message 2, with its message 1 as sent: answers message 3 and brings the
// channel up, or refuses.
HandshakeResult host_on_reply(const uint8_t* message, size_t length, const uint8_t* hello, size_t hello_length,
                              std::string_view build, const HandshakeSecrets& host, ChannelKeys& keys);
// Guest on message 3: true when the host proved the code; the channel is then secure.
bool guest_check_host_proof(const uint8_t* message, size_t length, const uint8_t transcript[kKeyBytes],
                            const uint8_t confirm[kKeyBytes], ChannelKeys& keys);

// A refusal message (kind 4 and at most 119 bytes of text) into out; its length.
size_t write_refusal(std::string_view text, uint8_t* out);

// Seals a plaintext of 1..256 bytes into frame (room for 281 bytes): the frame's
// length, or 0 when the channel is not secure or the plaintext has no fitting size.
size_t seal_frame(ChannelKeys& keys, SealedKind kind, const uint8_t* plain, size_t plain_length, uint8_t* frame);

enum class OpenResult {
    Opened,
    Ignored,         // a newest frame seen before, or one that cannot be one
    OutOfPlace,      // "a sealed message out of place"
    Replayed,        // "a message was replayed or reordered"
    Forged,          // "a message failed its authentication (changed on the way)"
    UnsealedLate,    // "an unsealed message after the handshake"
};
// The sentence that ends a session for a result (empty for Opened and Ignored).
const char* open_result_text(OpenResult result);

// Opens a received datagram on a secure channel into plain (room for 256 bytes).
OpenResult open_frame(ChannelKeys& keys, const uint8_t* frame, size_t length, uint8_t* plain, size_t* plain_length);

// The transport's check word of a datagram once the channel's keys are agreed: 32 bits of
// a BLAKE2b keyed with one direction's datagram key, which nobody on the way can make anew
// (the CRC-32 before it is made anew from the connection's id, which travels in the clear).
constexpr size_t kDatagramKeyBytes = 32;
struct DatagramKeys {
    uint8_t send[kDatagramKeyBytes];
    uint8_t receive[kDatagramKeyBytes];
};
// The two directions' datagram keys, made from the channel's keys (the other side's send
// key is this side's receive key).
void datagram_keys_of(const ChannelKeys& keys, DatagramKeys& out);
struct DatagramPart {
    const void* data;
    size_t size;
};
// The check word over the datagram's parts, in their order.
uint32_t datagram_check(const uint8_t key[kDatagramKeyBytes], const DatagramPart* parts, size_t count);
void datagram_keys_wipe(DatagramKeys& keys);

// Wipes the secrets and clears the flags.
void secrets_wipe(HandshakeSecrets& secrets);
void channel_wipe(ChannelKeys& keys);

}  // namespace online
