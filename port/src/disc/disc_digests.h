#pragma once
// The SHA-1 and SHA-256 of a whole disc image at the speed of the machine: the
// image is read once, in 4 MiB pieces, by reader threads that each hold their
// own handle (so that decompressing containers such as RVZ decode on several
// cores), into a ring of pieces that a SHA-1 thread and a SHA-256 thread each
// hash in order.
//
// Threads: one owner thread calls everything; the pipeline's own threads touch
// only the pipeline.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/sha.h"
#include "platform/dvd/disc_image/nod.h"

inline constexpr size_t kDiscDigestPieceBytes = 4u << 20;

class DiscDigests {
public:
    DiscDigests() = default;
    ~DiscDigests();
    DiscDigests(const DiscDigests&) = delete;
    DiscDigests& operator=(const DiscDigests&) = delete;

    // Takes the handles (at least one, each its own open of the same image; all
    // freed by the pipeline) and starts its threads. False with a sentence when
    // memory or a thread cannot be had.
    bool start(std::vector<NodHandle*> handles, uint64_t image_size, char* message, size_t size);

    enum class Piece { Read, End, Failed };
    // Waits until piece n (in order, from 0) is read: Read with its byte count,
    // End past the image's last byte, or Failed with the reader's sentence and the
    // image's byte where its read stopped (failed_at, when given).
    Piece wait_for_piece(uint64_t n, size_t* bytes, char* reason, size_t reason_size, uint64_t* failed_at = nullptr);

    // Waits for the hashers to take every piece read and writes both digests.
    void finish(char sha1_text[platform::kSha1HexBytes], char sha256_text[platform::kSha256HexBytes]);
    // Stops every thread at once; the digests are lost.
    void abandon();

private:
    struct Slot {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    static constexpr int64_t kPending = -2;
    static constexpr int64_t kFailed = -1;

    void read_pieces(size_t reader);
    void hash_pieces(int which);
    void stop_threads();
    uint64_t slowest_hashed() const { return hashed_[0] < hashed_[1] ? hashed_[0] : hashed_[1]; }

    std::vector<NodHandle*> handles_;
    std::vector<Slot> slots_;
    std::vector<int64_t> got_;   // per piece: kPending, kFailed or its byte count
    std::vector<char> reasons_;  // a failed reader's sentence, per reader
    std::vector<uint64_t> failed_at_;  // and the image's byte where its read stopped
    std::vector<std::thread> threads_;
    platform::Sha1Ctx sha1_;
    platform::Sha256Ctx sha256_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t pieces_ = 0;
    uint64_t hashed_[2] = {0, 0};
    bool abandoned_ = false;
};
