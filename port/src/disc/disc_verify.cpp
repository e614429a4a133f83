#include "port/src/disc/disc_verify.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_mutex.h>
#include <SDL3/SDL_thread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <new>
#include <thread>

#include "platform/base/env_switches.h"
#include "platform/base/text_copy.h"
#include "platform/dvd/disc_image/nod.h"
#include "port/src/disc/disc_check.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_digests.h"
#include "port/src/disc/disc_files.h"
#include "port/src/system/os_services.h"
#include "port/src/system/relaunch.h"

namespace {

// The retail disc's SHA-1 and length. Empty: no reference is known, so no image
// can match; such a run keeps the status of a difference, and its message and the
// tool mode say that nothing was compared.
constexpr const char* kRetailSha1 = "";
constexpr uint64_t kRetailLength = 0;

// Readers beside the two hashing threads: more than one lets a compressed image
// (RVZ decodes at about half the speed of hashing) decode on several cores, up
// to the cores left over by the hashers.
size_t reader_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 5 ? 3 : cores >= 4 ? 2 : 1;
}

SDL_Mutex* g_mutex = nullptr;
DiscVerifyResult g_shared{};
char g_verify_path[kDiscPathBytes] = {};
SDL_Thread* g_thread = nullptr;
std::atomic<bool> g_stop{false};

// Where a Change disc stands: checking_files while the chosen image's files are read on
// the "disc-files" thread.
enum class ChangeStep { none, dialog_open, answered, checking_files };
ChangeStep g_change_pending = ChangeStep::none;

// The chosen image's files are read whole off the main thread: a full image takes
// seconds, in which the window would not be drawn. The thread writes only this record
// until `done`; the main thread reads it after joining.
struct FilesCheckJob {
    SDL_Thread* thread = nullptr;
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    char path[kDiscPathBytes] = {};
    DiscFilesCheck check;
    bool checked = false;
    char error[kDiscVerifyMessageBytes] = {};
};
constexpr size_t kChangeDiscFaultsNamed = 3;

// Never destroyed: an exit while the thread reads must not free what it writes.
FilesCheckJob& g_files = *new FilesCheckJob;
// A dialog failed to show: the system has none (no zenity, no desktop portal).
bool g_dialog_unavailable = false;

void publish(const DiscVerifyResult& record) {
    if (!g_mutex) return;
    SDL_LockMutex(g_mutex);
    g_shared = record;
    SDL_UnlockMutex(g_mutex);
}

// The check --verify-disc makes, with its words, but for the game data of the start's
// checks: the image in use passed them when the game started, and reading them again
// would change the tables the running game reads.
const char* verify_whole(const char* path, DiscVerifyResult* record) {
    disc_verify(path, record, false, true);
    if (g_stop.load()) return "ERROR";
    auto files = std::make_unique<DiscFilesCheck>();
    DiscCheckFindings found;
    found.digest = record;
    found.refusal = disc_check_header(path);
    found.files = files.get();
    // An image that cannot be opened says so once.
    if (record->status == kDiscVerifyFailed && !found.refusal.empty()) return "ERROR";
    if (found.refusal.empty()) {
        char error[kDiscVerifyMessageBytes];
        found.files_checked = disc_check_files(path, files.get(), error, sizeof error, &g_stop);
        if (!found.files_checked) found.files_error = error;
    }
    if (g_stop.load()) {
        std::snprintf(record->message, sizeof record->message, "Stopped.");
        record->status = kDiscVerifyFailed;
        return "ERROR";
    }
    const DiscCheckOutcome outcome = disc_check_outcome(found);
    std::string text = outcome.text;
    // The read's own failure first, where the last word is another's, as the tool's two lines.
    if (record->status == kDiscVerifyFailed && outcome.verdict != DiscCheckVerdict::error)
        text = std::string(record->message) + " " + text;
    platform::copy_text(record->message, sizeof record->message, text.c_str());
    if (outcome.verdict == DiscCheckVerdict::refused || outcome.verdict == DiscCheckVerdict::damaged)
        record->status = kDiscVerifyFailed;
    return outcome.label;
}

int SDLCALL verify_thread(void*) {
    auto record = std::make_unique<DiscVerifyResult>();
    const char* label = verify_whole(g_verify_path, record.get());
    publish(*record);
    std::printf("[disc] verify: %s: %s\n", label, record->message);
    std::fflush(stdout);
    return 0;
}

int SDLCALL files_thread(void*) {
    g_files.checked =
        disc_check_files(g_files.path, &g_files.check, g_files.error, sizeof g_files.error, &g_files.stop);
    g_files.done.store(true);
    return 0;
}

// The image's files checked as the game would read them, before any start plays it,
// on a thread of their own (in the frame only when none can be made).
void files_check_start(const char* path) {
    std::printf("[disc] Change disc: checking the files of %s\n", path);
    std::fflush(stdout);
    platform::copy_text(g_files.path, sizeof g_files.path, path);
    g_files.check = {};
    g_files.checked = false;
    g_files.error[0] = 0;
    g_files.stop.store(false);
    g_files.done.store(false);
    g_files.thread = SDL_CreateThread(files_thread, "disc-files", nullptr);
    if (g_files.thread == nullptr) files_thread(nullptr);
}

void files_check_join() {
    if (g_files.thread == nullptr) return;
    SDL_WaitThread(g_files.thread, nullptr);
    g_files.thread = nullptr;
}

// An image the game could not go on from is refused while the old one is still in use.
bool files_usable(char* message, size_t size) {
    if (!g_files.checked) {
        platform::copy_text(message, size, g_files.error);
        return false;
    }
    if (g_files.check.faults.empty()) return true;
    // The answer is a toast and a line of the page: a few faults named, the rest counted.
    std::snprintf(message, size, "Not saved: %s: %s Nothing changed.", g_files.path,
                  disc_files_verdict(g_files.check, kChangeDiscFaultsNamed).c_str());
    return false;
}

}  // namespace

bool have_retail_reference() { return kRetailSha1[0] != '\0'; }

const char* disc_retail_sha1() { return kRetailSha1; }

void disc_verify_message(DiscVerifyStatus status, const char* sha1_text, uint64_t hashed, char* message, size_t size) {
    if (status == kDiscVerifyDiffers && !have_retail_reference())
        std::snprintf(message, size,
                      "The disc image was read to the end (SHA-1 %s, %llu bytes) but not compared: this program "
                      "carries no digest of the retail disc to compare it with. That says nothing against the image; "
                      "the game starts from it as long as it passes the start-up checks (its header and its game data).",
                      sha1_text, static_cast<unsigned long long>(hashed));
    else if (status == kDiscVerifyDiffers)
        std::snprintf(message, size,
                      "Warning: the disc image differs from the retail disc (SHA-1 %s, %llu bytes; the retail disc's "
                      "is %s, %llu bytes). The game still starts from the image as long as it passes the start-up "
                      "checks (its header and its game data); a difference can be an edited image, a damaged one, or "
                      "a dump whose unused filler areas were removed.",
                      sha1_text, static_cast<unsigned long long>(hashed), kRetailSha1,
                      static_cast<unsigned long long>(kRetailLength));
    else if (status == kDiscVerifyMatches)
        std::snprintf(message, size,
                      "The disc image matches the retail disc (USA, GQWEZ9; as listed by the Redump disc-preservation "
                      "project): SHA-1 %s.",
                      sha1_text);
}

std::string disc_verify_padding_note(const DiscVerifyResult& result) {
    if (result.end_block_bytes == 0) return {};
    char note[400];
    std::snprintf(note, sizeof note,
                  "the %s image ends on a whole block of %llu bytes, and a %s does not say where the disc ends in it: "
                  "if its writer padded that block, this digest is over the padded size, not the plain image's, and "
                  "a plain image's digest differs",
                  result.form, static_cast<unsigned long long>(result.end_block_bytes), result.form);
    return note;
}

void disc_verify(const char* path, DiscVerifyResult* out, bool print_progress, bool publishing) {
    std::memset(out, 0, sizeof *out);
    out->status = kDiscVerifyRunning;
    platform::copy_text(out->path, sizeof out->path, path ? path : "");
    NodHandle* disc = nullptr;
    if (!disc_open_image(path, 1, &disc, out->message, sizeof out->message)) {
        out->status = kDiscVerifyFailed;
        return;
    }
    out->image_size = nod_disc_size(disc);
    platform::copy_text(out->form, sizeof out->form, nod_disc_form(disc));
    out->end_block_bytes = nod_disc_end_block_bytes(disc);
    std::vector<NodHandle*> handles{disc};
    char ignored[sizeof out->message];
    for (size_t r = 1; r < reader_count(); ++r) {
        NodHandle* more = nullptr;
        if (disc_open_image(path, 1, &more, ignored, sizeof ignored)) handles.push_back(more);
    }
    auto digests = std::make_unique<DiscDigests>();
    if (!digests->start(std::move(handles), out->image_size, out->message, sizeof out->message)) {
        out->status = kDiscVerifyFailed;
        return;
    }
    if (publishing) publish(*out);
    int last_percent = -1;
    for (uint64_t n = 0;; ++n) {
        size_t got = 0;
        char reason[256];
        uint64_t failed_at = 0;
        const DiscDigests::Piece piece = digests->wait_for_piece(n, &got, reason, sizeof reason, &failed_at);
        if (piece == DiscDigests::Piece::Failed) {
            // The library's reason may end its own sentence.
            for (size_t end = std::strlen(reason); end > 0 && (reason[end - 1] == '.' || reason[end - 1] == ' ');)
                reason[--end] = 0;
            std::snprintf(out->message, sizeof out->message,
                          "The disc image cannot be read to the end (at byte %llu): %s.",
                          static_cast<unsigned long long>(failed_at), reason);
            out->status = kDiscVerifyFailed;
            break;
        }
        if (piece == DiscDigests::Piece::End) break;
        out->hashed += got;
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
    const bool complete = out->status == kDiscVerifyRunning;
    if (complete) digests->finish(out->sha1_text, out->sha256_text);
    else digests->abandon();
    digests.reset();
    if (!complete) return;
    bool retail = have_retail_reference() && std::strcmp(out->sha1_text, kRetailSha1) == 0 && out->hashed == kRetailLength;
    out->status = retail ? kDiscVerifyMatches : kDiscVerifyDiffers;
    disc_verify_message(out->status, out->sha1_text, out->hashed, out->message, sizeof out->message);
    // The Help page shows this sentence with its digest: it says when that digest may
    // be over padding, so that a player compares it with the right one.
    const std::string note = disc_verify_padding_note(*out);
    if (out->status == kDiscVerifyDiffers && !note.empty()) {
        const size_t used = std::strlen(out->message);
        std::snprintf(out->message + used, sizeof out->message - used, " Note: %s.", note.c_str());
    }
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
    // A Change disc's check of the files ends too: its answer would come to no one.
    g_files.stop.store(true);
    files_check_join();
    if (!g_thread) return;
    g_stop.store(true);
    SDL_WaitThread(g_thread, nullptr);
    g_thread = nullptr;
    // The flag was for that thread: a later check in the foreground must run.
    g_stop.store(false);
}

void disc_change_begin(SDL_Window* window) {
    if (g_change_pending != ChangeStep::none) return;
    DiscDialogAnswer& answer = disc_dialog_answer();
    if (platform::env_switch(platform::EnvSwitch::DiscDialog)) {
        answer.path[0] = 0;
        answer.too_long_bytes = 0;
        int chosen = disc_dialog_script_answer(answer.path);
        answer.state.store(chosen ? DiscDialogState::Chosen : DiscDialogState::Cancelled);
        std::printf("[disc] Change disc: answered by PORT_DISC_DIALOG: %s\n", chosen ? answer.path : "cancel");
        g_change_pending = ChangeStep::answered;
        return;
    }
    disc_dialog_show(window, disc_image_path());
    g_change_pending = ChangeStep::dialog_open;
}

bool disc_change_pending() {
    return g_change_pending != ChangeStep::none;
}

bool disc_change_checking() { return g_change_pending == ChangeStep::checking_files; }

int disc_change_poll(char* message, size_t size, TextSpan* path, bool start_again) {
    DiscDialogAnswer& answer = disc_dialog_answer();
    const DiscDialogState state = answer.state.load();
    if (g_change_pending == ChangeStep::none || state == DiscDialogState::Waiting) return 0;
    if (g_change_pending == ChangeStep::checking_files && !g_files.done.load()) return 0;
    const bool files_checked = g_change_pending == ChangeStep::checking_files;
    g_change_pending = ChangeStep::none;
    TextSpan ignored{};
    if (path == nullptr) path = &ignored;
    *path = {0, 0};
    if (state == DiscDialogState::Cancelled) {
        std::snprintf(message, size, "No disc image chosen; nothing changed.");
        return -1;
    }
    if (state == DiscDialogState::Failed) {
        // The library's own words name its settings, which mean nothing to a player: the
        // console keeps them, the page says what to do.
        std::printf("[disc] Change disc: the file dialog cannot be shown: %s\n", SDL_GetError());
        g_dialog_unavailable = true;
        std::snprintf(message, size,
                      "No file dialog can be shown on this system: type the disc image's path in the field Disc image "
                      "path of this page and press Enter.");
        return -1;
    }
    if (answer.too_long_bytes != 0) {
        disc_path_too_long_text(answer.too_long_bytes, message, size);
        std::printf("[disc] Change disc refused: %s\n", message);
        return -1;
    }
    bool usable = false;
    if (files_checked) {
        files_check_join();
        usable = files_usable(message, size);
    } else {
        char id[kDiscIdBytes];
        char title[kDiscTitleBytes];
        if (disc_read_header(answer.path, id, title, message, size) && disc_check_region(id, title, message, size)) {
            files_check_start(answer.path);
            g_change_pending = ChangeStep::checking_files;
            return 0;
        }
    }
    if (usable) {
        disc_save_choice(answer.path);
        // The game cannot go on while a file holds it, and the files it has read already
        // (its main.dol's tables, the mods' checks of the image) came from the old image:
        // only a new start plays the new one soundly.
        if (start_again) relaunch_with_disc(answer.path);
        const char* const kBefore =
            start_again ? "Saved: the program starts again now with " : "Saved: the game starts with ";
        std::snprintf(message, size, "%s%s%s (its game data is checked then).", kBefore, answer.path,
                      start_again ? "" : " from the next start");
        *path = {std::strlen(kBefore), std::strlen(kBefore) + std::strlen(answer.path)};
        return 1;
    }
    // A refusal names the file it was given, where it names one.
    if (const char* named = std::strstr(message, answer.path); named != nullptr && answer.path[0] != 0)
        *path = {static_cast<size_t>(named - message), static_cast<size_t>(named - message) + std::strlen(answer.path)};
    std::printf("[disc] Change disc refused: %s\n", message);
    return -1;
}

bool disc_change_abandon() {
    if (g_change_pending != ChangeStep::checking_files) return false;
    g_files.stop.store(true);
    files_check_join();
    g_change_pending = ChangeStep::none;
    std::printf("[disc] Change disc: the check of %s was stopped by the program's close: nothing was saved\n",
                g_files.path);
    std::fflush(stdout);
    return true;
}

bool disc_change_dialog_unavailable() { return g_dialog_unavailable; }

void disc_change_typed(const char* path) {
    if (g_change_pending != ChangeStep::none || path == nullptr) return;
    std::string typed = path;
    // A path pasted from a shell may come quoted, with blanks around it.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!typed.empty() && blank(typed.back())) typed.pop_back();
    size_t first = 0;
    while (first < typed.size() && blank(typed[first])) ++first;
    typed.erase(0, first);
    if (typed.size() >= 2 && (typed.front() == '"' || typed.front() == '\'') && typed.back() == typed.front())
        typed = typed.substr(1, typed.size() - 2);
    if (typed.empty()) return;
    typed = os_expand_home(typed.c_str());
    DiscDialogAnswer& answer = disc_dialog_answer();
    // Taken whole, or refused with its length: never cut to another path.
    answer.too_long_bytes = typed.size() > kOsPathMax ? typed.size() : 0;
    platform::copy_text(answer.path, sizeof answer.path, answer.too_long_bytes ? "" : typed.c_str());
    answer.state.store(DiscDialogState::Chosen);
    if (answer.too_long_bytes)
        std::printf("[disc] Change disc: the path typed is %zu bytes long\n", answer.too_long_bytes);
    else
        std::printf("[disc] Change disc: the path typed: %s\n", answer.path);
    g_change_pending = ChangeStep::answered;
}
