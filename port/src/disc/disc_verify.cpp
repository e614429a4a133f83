#include "port/src/disc/disc_verify.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_thread.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "platform/dvd/disc_image/nod.h"
#include "port/src/disc/disc_choice.h"
#include "platform/core/sha.h"

namespace {

// The retail disc's SHA-1 and length. Empty: no reference is known, so an image
// cannot be compared and every image reads as one that differs.
constexpr const char* kRetailSha1 = "";
constexpr uint64_t kRetailLength = 0;


constexpr size_t kPieceBytes = 4u << 20;
// Pieces in flight between the reader and the two hashing threads: enough that
// neither hasher waits on the other's slower moments.
constexpr size_t kRingPieces = 8;

// One reader fills a ring of pieces; a SHA-1 thread and a SHA-256 thread each
// hash every piece, so the image is read once and both digests run at once.
class DigestPipeline {
public:
    ~DigestPipeline() { finish(false); }

    // False when memory or a thread cannot be had; message then says which.
    bool start(char* message, size_t size) {
        for (auto& piece : pieces_) {
            piece.bytes.reset(new (std::nothrow) uint8_t[kPieceBytes]);
            if (!piece.bytes) {
                std::snprintf(message, size, "Out of memory.");
                return false;
            }
        }
        platform::sha1_init(&sha1_);
        platform::sha256_init(&sha256_);
        try {
            threads_[0] = std::thread([this] { hash_pieces(0); });
            threads_[1] = std::thread([this] { hash_pieces(1); });
        } catch (const std::exception& error) {
            finish(false);
            std::snprintf(message, size, "The check cannot be started: %s", error.what());
            return false;
        }
        return true;
    }

    // The next free piece, once both hashers are done with it.
    uint8_t* free_piece() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_ - std::min(hashed_[0], hashed_[1]) < kRingPieces; });
        return pieces_[filled_ % kRingPieces].bytes.get();
    }

    // Hands the piece from free_piece to both hashers.
    void publish_piece(size_t bytes) {
        std::lock_guard lock(mutex_);
        pieces_[filled_ % kRingPieces].size = bytes;
        ++filled_;
        changed_.notify_all();
    }

    // Waits for both threads; with complete, after they hashed every piece and
    // the digests are written.
    void finish(bool complete, char* sha1_text = nullptr, char* sha256_text = nullptr) {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            abandoned_ = !complete;
            changed_.notify_all();
        }
        for (auto& thread : threads_)
            if (thread.joinable()) thread.join();
        if (complete && sha1_text && sha256_text) {
            platform::sha1_final_hex(&sha1_, sha1_text);
            platform::sha256_final_hex(&sha256_, sha256_text);
        }
    }

private:
    struct Piece {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };

    void hash_pieces(int which) {
        for (;;) {
            const Piece* piece;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return abandoned_ || hashed_[which] < filled_ || closed_; });
                if (abandoned_ || hashed_[which] == filled_) return;
                piece = &pieces_[hashed_[which] % kRingPieces];
            }
            if (which == 0) platform::sha1_update(&sha1_, piece->bytes.get(), piece->size);
            else platform::sha256_update(&sha256_, piece->bytes.get(), piece->size);
            std::lock_guard lock(mutex_);
            ++hashed_[which];
            changed_.notify_all();
        }
    }

    Piece pieces_[kRingPieces];
    platform::Sha1Ctx sha1_;
    platform::Sha256Ctx sha256_;
    std::thread threads_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t filled_ = 0;
    uint64_t hashed_[2] = {0, 0};
    bool closed_ = false;
    bool abandoned_ = false;
};

SDL_Mutex* g_mutex = nullptr;
DiscVerifyResult g_shared{};
char g_verify_path[kDiscPathBytes] = {};
SDL_Thread* g_thread = nullptr;
std::atomic<bool> g_stop{false};

// 0 none, 1 a dialog is open, 2 answered by script.
int g_change_pending = 0;

void publish(const DiscVerifyResult& record) {
    if (!g_mutex) return;
    SDL_LockMutex(g_mutex);
    g_shared = record;
    SDL_UnlockMutex(g_mutex);
}

int SDLCALL verify_thread(void*) {
    auto record = std::make_unique<DiscVerifyResult>();
    disc_verify(g_verify_path, record.get(), false, true);
    publish(*record);
    std::printf("[disc] verify: %s\n", record->message);
    std::fflush(stdout);
    return 0;
}

}  // namespace

bool have_retail_reference() { return kRetailSha1[0] != '\0'; }

void disc_verify_message(DiscVerifyStatus status, const char* sha1_text, uint64_t hashed, char* message, size_t size) {
    if (status == kDiscVerifyDiffers && !have_retail_reference())
        std::snprintf(message, size,
                      "Warning: the disc image cannot be compared with the retail disc: this program knows no "
                      "reference digest of it (the image's SHA-1 is %s, %llu bytes). The game still runs as long as "
                      "the image passes the start-up checks (its header and its game data).",
                      sha1_text, static_cast<unsigned long long>(hashed));
    else if (status == kDiscVerifyDiffers)
        std::snprintf(message, size,
                      "Warning: the disc image differs from the retail disc (SHA-1 %s, %llu bytes; the retail disc's "
                      "is %s, %llu bytes). The game still runs as long as the image passes the start-up checks (its "
                      "header and its game data); a difference can be an edited image, a damaged one, or a dump "
                      "whose unused filler areas were removed.",
                      sha1_text, static_cast<unsigned long long>(hashed), kRetailSha1,
                      static_cast<unsigned long long>(kRetailLength));
    else if (status == kDiscVerifyMatches)
        std::snprintf(message, size,
                      "The disc image matches the retail disc (USA, GQWEZ9; as listed by the Redump disc-preservation "
                      "project): SHA-1 %s.",
                      sha1_text);
}

void disc_verify(const char* path, DiscVerifyResult* out, bool print_progress, bool publishing) {
    std::memset(out, 0, sizeof *out);
    out->status = kDiscVerifyRunning;
    NodHandle* disc = nullptr;
    if (!disc_open_image(path, 1, &disc, out->message, sizeof out->message)) {
        out->status = kDiscVerifyFailed;
        return;
    }
    out->image_size = nod_disc_size(disc);
    auto pipeline = std::make_unique<DigestPipeline>();
    if (!pipeline->start(out->message, sizeof out->message)) {
        pipeline.reset();
        nod_free(disc);
        out->status = kDiscVerifyFailed;
        return;
    }
    if (publishing) publish(*out);
    int last_percent = -1;
    for (;;) {
        uint8_t* piece = pipeline->free_piece();
        int64_t got = nod_read(disc, piece, kPieceBytes);
        if (got < 0) {
            const char* reason = nod_error_message();
            std::snprintf(out->message, sizeof out->message,
                          "The disc image cannot be read to the end (at byte %llu): %s.",
                          static_cast<unsigned long long>(out->hashed), reason && reason[0] ? reason : "read error");
            out->status = kDiscVerifyFailed;
            break;
        }
        if (got == 0) break;
        pipeline->publish_piece(static_cast<size_t>(got));
        out->hashed += static_cast<uint64_t>(got);
        if (g_stop.load()) {
            std::snprintf(out->message, sizeof out->message, "Stopped.");
            out->status = kDiscVerifyFailed;
            break;
        }
        if (publishing) publish(*out);
        if (print_progress && out->image_size != 0) {
            int percent = static_cast<int>(out->hashed * 100 / out->image_size);
            int last_tens = last_percent < 0 ? 0 : last_percent / 10;
            if (percent / 10 != last_tens) {
                std::printf("[disc] verify: %d%%\n", percent);
                std::fflush(stdout);
                last_percent = percent;
            }
        }
    }
    nod_free(disc);
    const bool complete = out->status == kDiscVerifyRunning;
    pipeline->finish(complete, out->sha1_text, out->sha256_text);
    pipeline.reset();
    if (!complete) return;
    bool retail = have_retail_reference() && std::strcmp(out->sha1_text, kRetailSha1) == 0 && out->hashed == kRetailLength;
    out->status = retail ? kDiscVerifyMatches : kDiscVerifyDiffers;
    disc_verify_message(out->status, out->sha1_text, out->hashed, out->message, sizeof out->message);
}

DiscVerifyStatus disc_verify_now(const char* path, DiscVerifyResult* out) {
    auto record = std::make_unique<DiscVerifyResult>();
    disc_verify(path, record.get(), true, false);
    if (out) *out = *record;
    return record->status;
}

DiscVerifyStatus disc_verify_run(const char* path, DiscVerifyResult* out) {
    auto record = std::make_unique<DiscVerifyResult>();
    disc_verify(path, record.get(), false, false);
    if (out) *out = *record;
    return record->status;
}

void disc_verify_start(const char* path) {
    if (!g_mutex) g_mutex = SDL_CreateMutex();
    DiscVerifyResult current;
    disc_verify_status(&current);
    if (current.status == kDiscVerifyRunning) return;
    if (g_thread) {
        SDL_WaitThread(g_thread, nullptr);
        g_thread = nullptr;
    }
    std::snprintf(g_verify_path, sizeof g_verify_path, "%s", path ? path : "");
    DiscVerifyResult fresh{};
    fresh.status = kDiscVerifyRunning;
    publish(fresh);
    g_stop.store(false);
    g_thread = SDL_CreateThread(verify_thread, "disc-verify", nullptr);
    if (!g_thread) {
        fresh.status = kDiscVerifyFailed;
        std::snprintf(fresh.message, sizeof fresh.message, "The check cannot be started: %s", SDL_GetError());
        publish(fresh);
    }
}

void disc_verify_status(DiscVerifyResult* out) {
    if (!g_mutex) {
        std::memset(out, 0, sizeof *out);
        return;
    }
    SDL_LockMutex(g_mutex);
    *out = g_shared;
    SDL_UnlockMutex(g_mutex);
}

void disc_verify_stop() {
    if (!g_thread) return;
    g_stop.store(true);
    SDL_WaitThread(g_thread, nullptr);
    g_thread = nullptr;
}

void disc_change_begin(SDL_Window* window) {
    if (g_change_pending != 0) return;
    DiscDialogAnswer& answer = disc_dialog_answer();
    if (std::getenv("PORT_DISC_DIALOG")) {
        answer.path[0] = 0;
        int chosen = disc_dialog_script_answer(answer.path);
        answer.state.store(chosen ? DiscDialogState::Chosen : DiscDialogState::Cancelled);
        std::printf("[disc] Change disc: answered by PORT_DISC_DIALOG: %s\n", chosen ? answer.path : "cancel");
        g_change_pending = 2;
        return;
    }
    disc_dialog_show(window, disc_image_path());
    g_change_pending = 1;
}

bool disc_change_pending() {
    return g_change_pending != 0;
}

int disc_change_poll(char* message, size_t size) {
    DiscDialogAnswer& answer = disc_dialog_answer();
    const DiscDialogState state = answer.state.load();
    if (g_change_pending == 0 || state == DiscDialogState::Waiting) return 0;
    g_change_pending = 0;
    if (state == DiscDialogState::Cancelled) {
        std::snprintf(message, size, "No disc image chosen; nothing changed.");
        return -1;
    }
    if (state == DiscDialogState::Failed) {
        std::snprintf(message, size, "The file dialog cannot be shown: %s", SDL_GetError());
        return -1;
    }
    char id[kDiscIdBytes];
    char title[kDiscTitleBytes];
    if (disc_read_header(answer.path, id, title, message, size) && disc_check_region(id, title, message, size)) {
        disc_save_choice(answer.path);
        std::snprintf(message, size,
                      "Saved: the game starts with %s from the next start (its game data is checked then).",
                      answer.path);
        return 1;
    }
    std::printf("[disc] Change disc refused: %s\n", message);
    return -1;
}
