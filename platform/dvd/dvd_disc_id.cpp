// The disc identity entry points and the small exchange words and hook of the
// disc API. Main thread only.
#include <cstring>

#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_worker.h"

namespace {

uint32_t g_exchange1 = 0;
uint32_t g_exchange2 = 0;
DvdHook g_hook = nullptr;

// Only the first byte is tested, because a full field has no terminator.
bool has_text(const char* field) {
    return field[0] != 0;
}

}  // namespace

const DiscIdRecord* DVDDiscIdRecord() {
    return DVDGetCurrentDiskID();
}

// Finishes before it returns: the callback runs on the calling thread with a null handle and
// result 0, even when no disc is open and the copied record is all zero.
int32_t DVDCopyDiscId(DiscIdRecord* out, DvdCallback callback) {
    if (out != nullptr) *out = *DVDGetCurrentDiskID();
    if (callback != nullptr) callback(0, nullptr);
    return 1;
}

int32_t DVDReadDiscIdAsync(DvdFileHandle* record, DiscIdRecord* out, DvdCallback callback) {
    if (record == nullptr) return 0;
    if (out != nullptr) *out = *DVDGetCurrentDiskID();
    // Stored before dvd_complete, which is given only the record and the result and so can reach
    // the callback only through the record.
    record->on_complete = callback;
    platform::dvd::impl::dvd_complete(record, 0);
    return 1;
}

int32_t DVDDiscIdMatches(const DiscIdRecord* a, const DiscIdRecord* b) {
    if (a == nullptr || b == nullptr) return 0;
    if (has_text(a->game_code) && has_text(b->game_code) && std::memcmp(a->game_code, b->game_code, 4) != 0)
        return 0;
    // An empty maker code on either side is a mismatch, whereas an empty game code above just
    // skips its test.
    if (!has_text(a->maker_code) || !has_text(b->maker_code) || std::memcmp(a->maker_code, b->maker_code, 2) != 0)
        return 0;
    if (a->disc_number != 0xFF && b->disc_number != 0xFF && a->disc_number != b->disc_number) return 0;
    // Version 1 against 0xFF passes, 1 against 2 does not.
    if (a->version != 0xFF && b->version != 0xFF && a->version != b->version) return 0;
    return 1;
}

DiscIdRecord* DVDDiscIdMake(DiscIdRecord* out, const char* game_code, const char* maker_code, uint8_t disc_number,
                            uint8_t version) {
    if (out == nullptr) return nullptr;
    std::memset(out, 0, sizeof *out);
    // Codes longer than the field are cut, and shorter ones keep zeros behind them: "AB" fills two
    // bytes and leaves two zero.
    if (game_code != nullptr) std::memcpy(out->game_code, game_code, strnlen(game_code, 4));
    if (maker_code != nullptr) std::memcpy(out->maker_code, maker_code, strnlen(maker_code, 2));
    out->disc_number = disc_number;
    out->version = version;
    return out;
}

uint32_t DVDExchangeFlag1(uint32_t word) {
    uint32_t previous = g_exchange1;
    g_exchange1 = word;
    return previous;
}

uint32_t DVDExchangeFlag2(uint32_t word) {
    uint32_t previous = g_exchange2;
    g_exchange2 = word;
    return previous;
}

DvdHook DVDSetHook(DvdHook hook) {
    DvdHook previous = g_hook;
    g_hook = hook;
    return previous;
}

DvdHook DVDClearHook() {
    return DVDSetHook(nullptr);
}

// The hook's first argument is fixed at 0; without a hook the result is 0 too.
int32_t DVDCallHook(int32_t a, int32_t b, int32_t c) {
    return g_hook != nullptr ? g_hook(0, a, b, c) : 0;
}
