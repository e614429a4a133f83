/*
 * Appends each piece to one growing buffer; when a piece ends the message, message() points into
 * that buffer, and the bytes hold until the next add() or clear().
 */
#include "port/src/online/session_fragments.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace online {

namespace {

constexpr size_t kFirstBufferBytes = 1024;
constexpr size_t kPieceHeaderBytes = 2;

}  // namespace

FragmentResult SessionFragments::add(const uint8_t* piece, size_t length) {
    message_size_ = 0;
    if (!piece || length < kPieceHeaderBytes || piece[1] > 1) return FragmentResult::Malformed;
    const size_t bytes = length - kPieceHeaderBytes;
    if (fill_ + bytes > kMaxSessionMessage) return FragmentResult::TooLong;
    if (buffer_.size() < fill_ + bytes) {
        // Doubling from 1024 reaches 4 MiB exactly, so the buffer never outgrows the limit; 1000
        // bytes kept plus a piece of 254 take 2048.
        size_t size = std::max(buffer_.size(), kFirstBufferBytes);
        while (size < fill_ + bytes) size *= 2;
        try {
            buffer_.resize(size);
        } catch (const std::bad_alloc&) {
            return FragmentResult::NoMemory;
        }
    }
    // An empty first piece finds no buffer yet: there is nothing to copy.
    if (bytes > 0) std::memcpy(buffer_.data() + fill_, piece + kPieceHeaderBytes, bytes);
    fill_ += bytes;
    if (piece[1] != 0) return FragmentResult::More;
    const size_t total = fill_;
    // Only the count is reset: the bytes stay readable through message() until the next piece is
    // written over them.
    fill_ = 0;
    if (total == 0) return FragmentResult::Empty;
    message_size_ = total;
    return FragmentResult::Message;
}

void SessionFragments::clear() {
    std::vector<uint8_t>().swap(buffer_);
    fill_ = 0;
    message_size_ = 0;
}

}  // namespace online
