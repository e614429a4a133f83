#pragma once
// Joins the pieces of the session messages that the other player sends: each piece is
// a Fragment message (its type byte, a "more follows" byte of 0 or 1, then up to 254
// bytes), and the last piece of a message has the byte 0. Everything here comes from
// the other player, so every piece is checked. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace online {

constexpr size_t kMaxSessionMessage = 4u << 20;
constexpr size_t kFragmentPiece = 254;

enum class FragmentResult : int32_t {
    More = 0,        // the piece was kept; the message goes on
    Message = 1,     // the message is whole: message() and message_size()
    Malformed = 2,   // no "more follows" byte, or one other than 0 or 1
    TooLong = 3,     // the message would pass kMaxSessionMessage
    Empty = 4,       // a message of no bytes
    NoMemory = 5,
};

class SessionFragments {
public:
    FragmentResult add(const uint8_t* piece, size_t length);
    const uint8_t* message() const { return buffer_.data(); }
    size_t message_size() const { return message_size_; }
    // Forgets a message in the making; its memory stays for the next one.
    void forget() { fill_ = 0; }
    // Forgets it and gives the memory back.
    void clear();

private:
    std::vector<uint8_t> buffer_;
    size_t fill_ = 0;
    size_t message_size_ = 0;
};

}  // namespace online
