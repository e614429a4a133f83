/*
 * Piece n is read by reader n modulo the reader count into slot n modulo the slot count, so who
 * reads what is never negotiated. Setting got_[n] hands a filled slot to both hashers and to the
 * owner's wait, and raising hashed_ hands it back to the readers. One mutex and one condition
 * variable guard these hand-overs, while reading and hashing run outside the lock. The owner calls
 * start, then wait_for_piece from 0 up, then finish after End or abandon after a failure.
 */
#include "port/src/disc/disc_digests.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace {

// Pieces in flight per reader: enough that no thread waits on another's slower
// moments, small enough to stay a few tens of MiB.
constexpr size_t kSlotsPerReader = 6;
constexpr size_t kReasonBytes = 256;

}  // namespace

DiscDigests::~DiscDigests() { abandon(); }

bool DiscDigests::start(std::vector<NodHandle*> handles, uint64_t image_size, char* message, size_t size) {
    handles_ = std::move(handles);
    // Rounded up, so a 9 MiB image makes 3 pieces, the last one short.
    pieces_ = (image_size + kDiscDigestPieceBytes - 1) / kDiscDigestPieceBytes;
    try {
        got_.assign(pieces_, kPending);
        reasons_.assign(handles_.size() * kReasonBytes, '\0');
        failed_at_.assign(handles_.size(), 0);
        slots_.resize(handles_.size() * kSlotsPerReader);
        for (Slot& slot : slots_) {
            slot.bytes.reset(new uint8_t[kDiscDigestPieceBytes]);
        }
    } catch (const std::bad_alloc&) {
        std::snprintf(message, size, "Out of memory.");
        return false;
    }
    platform::sha1_init(&sha1_);
    platform::sha256_init(&sha256_);
    try {
        threads_.emplace_back([this] { hash_pieces(0); });
        threads_.emplace_back([this] { hash_pieces(1); });
        for (size_t r = 0; r < handles_.size(); ++r) threads_.emplace_back([this, r] { read_pieces(r); });
    } catch (const std::exception& error) {
        // Threads already started may be waiting on the ring, and destroying a joinable
        // std::thread would end the program.
        abandon();
        std::snprintf(message, size, "The check cannot be started: %s", error.what());
        return false;
    }
    return true;
}

void DiscDigests::read_pieces(size_t reader) {
    NodHandle* disc = handles_[reader];
    const uint64_t step = handles_.size();
    for (uint64_t n = reader; n < pieces_; n += step) {
        Slot* slot;
        {
            // With 18 slots, piece 18 waits until both hashers have finished piece 0. The
            // subtraction cannot wrap, since no hasher gets past a piece that is still unread.
            std::unique_lock lock(mutex_);
            // The slot is free once both hashers are past the piece it held.
            changed_.wait(lock, [&] { return abandoned_ || n - slowest_hashed() < slots_.size(); });
            if (abandoned_) return;
            slot = &slots_[n % slots_.size()];
        }
        int64_t got = 0;
        bool failed = nod_seek(disc, static_cast<int64_t>(n * kDiscDigestPieceBytes), 0) < 0;
        // A read may return less than asked, so it repeats until the piece is full. Zero marks the
        // end of the image and leaves a short or empty piece.
        while (!failed && static_cast<uint64_t>(got) < kDiscDigestPieceBytes) {
            const int64_t part = nod_read(disc, slot->bytes.get() + got, kDiscDigestPieceBytes - uint64_t(got));
            if (part < 0) failed = true;
            if (part <= 0) break;
            got += part;
        }
        uint64_t failed_at = n * kDiscDigestPieceBytes + static_cast<uint64_t>(got);
        std::string why;
        if (failed) {
            why = nod_error_message() ? nod_error_message() : "";
            // A read of the whole rest fails whole: the 4 MiB read is made again in small
            // steps, to name the first byte that does not read.
            constexpr uint64_t kStepBytes = 32u << 10;
            if (nod_seek(disc, static_cast<int64_t>(failed_at), 0) >= 0) {
                // This overwrites the slot, which is harmless because hashers stop at a failed
                // piece without touching its bytes.
                for (int64_t part; (part = nod_read(disc, slot->bytes.get(), kStepBytes)) > 0;)
                    failed_at += static_cast<uint64_t>(part);
                if (const char* again = nod_error_message(); again && again[0]) why = again;
            }
        }
        std::lock_guard lock(mutex_);
        if (failed) {
            std::snprintf(&reasons_[reader * kReasonBytes], kReasonBytes, "%s", !why.empty() ? why.c_str() : "read error");
            failed_at_[reader] = failed_at;
        }
        // Size and reason are stored under the same lock as got_[n], so whoever sees the piece as
        // read sees them too.
        slot->size = static_cast<size_t>(got);
        got_[n] = failed ? kFailed : got;
        changed_.notify_all();
        if (failed || got == 0) return;
    }
}

void DiscDigests::hash_pieces(int which) {
    for (uint64_t n = 0; n < pieces_; ++n) {
        const Slot* slot;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return abandoned_ || got_[n] != kPending; });
            if (abandoned_ || got_[n] <= 0) return;
            slot = &slots_[n % slots_.size()];
        }
        if (which == 0) platform::sha1_update(&sha1_, slot->bytes.get(), slot->size);
        else platform::sha256_update(&sha256_, slot->bytes.get(), slot->size);
        std::lock_guard lock(mutex_);
        // Only after the update, because a reader may overwrite the slot once both counts have
        // passed it.
        hashed_[which] = n + 1;
        changed_.notify_all();
    }
}

DiscDigests::Piece DiscDigests::wait_for_piece(uint64_t n, size_t* bytes, char* reason, size_t reason_size,
                                               uint64_t* failed_at) {
    if (n >= pieces_) return Piece::End;
    std::unique_lock lock(mutex_);
    // Abandonment does not end this wait, so it must not be called after abandon.
    changed_.wait(lock, [&] { return got_[n] != kPending; });
    if (got_[n] == kFailed) {
        std::snprintf(reason, reason_size, "%s", &reasons_[(n % handles_.size()) * kReasonBytes]);
        if (failed_at) *failed_at = failed_at_[n % handles_.size()];
        return Piece::Failed;
    }
    if (got_[n] == 0) return Piece::End;
    *bytes = static_cast<size_t>(got_[n]);
    return Piece::Read;
}

void DiscDigests::finish(char sha1_text[platform::kSha1HexBytes], char sha256_text[platform::kSha256HexBytes]) {
    // Joining first lets the hashers drain the ring. After a failed piece this could block
    // forever, as other readers may wait on slots no hasher will free.
    stop_threads();
    platform::sha1_final_hex(&sha1_, sha1_text);
    platform::sha256_final_hex(&sha256_, sha256_text);
}

void DiscDigests::abandon() {
    {
        // The lock is released before joining, since woken threads need it to leave their waits.
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }
    stop_threads();
}

void DiscDigests::stop_threads() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
    // Freed only after the joins, as readers use the handles until they return. Clearing both
    // lists makes a second call, such as the destructor's, do nothing.
    for (NodHandle* disc : handles_) nod_free(disc);
    handles_.clear();
}
