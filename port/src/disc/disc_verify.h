#pragma once
// Checking a whole disc image against the retail disc (SHA-1 and length), at once or
// on the "disc-verify" thread, and Change disc: another image picked from the menu,
// checked and saved as disc.path for the next start.
//
// Threads: disc_verify, disc_verify_now and disc_verify_run on any thread; the rest on
// the main thread. The background thread shares its record only through copies
// taken under a mutex.
#include <cstddef>
#include <cstdint>

struct DiscVerifyResult {
    int32_t status;   // 0 never ran, 1 running, 2 retail, 3 differs, 4 failed or stopped
    uint64_t hashed;
    uint64_t image_size;
    char sha1_text[41];
    char sha256_text[65];
    char message[400];
};

enum : int32_t { kDiscVerifyIdle = 0, kDiscVerifyRunning = 1, kDiscVerifyMatches = 2, kDiscVerifyDiffers = 3,
                 kDiscVerifyFailed = 4 };

void disc_verify(const char* path, DiscVerifyResult* out, bool print_progress, bool publish);
int disc_verify_now(const char* path, DiscVerifyResult* out);
int disc_verify_run(const char* path, DiscVerifyResult* out);
void disc_verify_start(const char* path);
void disc_verify_status(DiscVerifyResult* out);
void disc_verify_stop();
void disc_verify_message(int status, const char* sha1_text, uint64_t hashed, char* message, size_t size);

struct SDL_Window;
void disc_change_begin(SDL_Window* window);
bool disc_change_pending();
// 0 nothing yet, 1 saved, -1 refused or cancelled; the message says which.
int disc_change_poll(char* message, size_t size);
