#pragma once
// Checking a whole disc image against the retail disc (SHA-1 and length), at once or
// on the "disc-verify" thread, and Change disc: another image picked from the menu,
// checked and saved as disc.path for the next start, or to start again with at once.
//
// Threads: disc_verify, disc_verify_now and disc_verify_run on any thread; the rest on
// the main thread. The background thread shares its record only through copies
// taken under a mutex.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/disc/disc_choice.h"
#include "port/src/system/text_wrap.h"

enum DiscVerifyStatus : int32_t {
    kDiscVerifyIdle = 0,      // never ran
    kDiscVerifyRunning = 1,
    kDiscVerifyMatches = 2,   // the retail disc
    kDiscVerifyDiffers = 3,   // another image, or no retail reference to compare with
    kDiscVerifyFailed = 4,    // failed or stopped
};

// A verdict names two digests, the size and the note on a padded last block; a
// failure names the image, whose path alone may take kDiscPathBytes.
constexpr size_t kDiscVerifyMessageBytes = kDiscPathBytes + 1024;

struct DiscVerifyResult {
    DiscVerifyStatus status;
    uint64_t hashed;
    uint64_t image_size;
    char sha1_text[41];
    char sha256_text[65];
    char message[kDiscVerifyMessageBytes];
    char path[kDiscPathBytes];  // the image checked, which the message may name
    char form[16];              // the image's container form ("CISO")
    // Above 0 when the form cannot say where the disc ends in its last block of this
    // many bytes: the digests may then be over its writer's padding too.
    uint64_t end_block_bytes;
};

// False when the program knows no retail digest: an image then cannot be
// compared, and reads as one that differs.
bool have_retail_reference();
// The retail disc's SHA-1 as text; empty when no reference is known.
const char* disc_retail_sha1();
void disc_verify(const char* path, DiscVerifyResult* out, bool print_progress, bool publish);
DiscVerifyStatus disc_verify_now(const char* path, DiscVerifyResult* out);
DiscVerifyStatus disc_verify_run(const char* path, DiscVerifyResult* out);
void disc_verify_start(const char* path);
void disc_verify_status(DiscVerifyResult* out);
void disc_verify_stop();
void disc_verify_message(DiscVerifyStatus status, const char* sha1_text, uint64_t hashed, char* message, size_t size);
// What a digest of this image means when its form cannot say where the disc ends in
// its last block ("the CISO image ends on a whole block of 32768 bytes, ..."), for the
// lines that show a digest; empty when the image tells its end.
std::string disc_verify_padding_note(const DiscVerifyResult& result);

struct SDL_Window;
void disc_change_begin(SDL_Window* window);
bool disc_change_pending();
// 0 nothing yet, 1 saved, -1 refused or cancelled; the message says which, and path
// (when given) where it names the chosen file ({0, 0} when it names none). With
// start_again (the game cannot go on with the image it has), an image saved also ends
// the run, to start the program again with it at once.
int disc_change_poll(char* message, size_t size, TextSpan* path = nullptr, bool start_again = false);
// True while the image chosen in Change disc has its files read, before its answer.
bool disc_change_checking();
// At the program's close: a check of the files under way stops at once and nothing
// of it is saved (said on the console). True when one was stopped.
bool disc_change_abandon();
// True once a Change disc found that no file dialog can be shown on this system: the
// Help page then takes the image's path typed in a field of its own.
bool disc_change_dialog_unavailable();
// Change disc with a typed path in place of the dialog's answer (blanks and quotes
// around it dropped, a leading "~/" read as the home folder); polled as the dialog is.
void disc_change_typed(const char* path);
