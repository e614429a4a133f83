/*
 * Guards the sound driver behind one flags byte, kept with the cue lists and the group bank ids in
 * a single static state. After snd_init, repeated snd_update calls wait for the headers, then
 * request the banks of groups 0 and 7 and the first cues, and answer 1 once group 0 is in. Volume
 * and stereo calls need only a started driver, while plays, fades, groups and cues also need the
 * headers. snd_reset_cues clears the flags too, so it has to come before snd_init.
 */
#include "port/core/src/game/state/sound_if.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/sound/snd_driver.h"

namespace {

constexpr uint8_t kStarted = 0x1;
constexpr uint8_t kHeadersRead = 0x2;
constexpr uint8_t kCommonLoaded = 0x4;
constexpr uint8_t kSuspended = 0x8;
// The upper four flag bits outlive snd_init and snd_quit; the lower four begin again from zero.
constexpr uint8_t kKeptBits = 0xF0;
constexpr uint32_t kCueReadCategory = 0x20000000;
constexpr int32_t kCueSlotBytes = kSndCuesPerSlot * static_cast<int32_t>(sizeof(SndCue));
constexpr int32_t kItemCues = 61;
// Slots 0..186 belong to monsters, 187..247 to the 61 items and 248..255 to the other objects, 256
// in all.
constexpr int32_t kFirstItemSlot = 187;
constexpr int32_t kFirstOtherSlot = 0xF8;
constexpr uint16_t kCueEnd = 15;

SndIfState g_if;

bool up() { return (g_if.flags & (kStarted | kHeadersRead)) == (kStarted | kHeadersRead); }
bool started() { return (g_if.flags & kStarted) != 0; }

// The cue slot of kind and number, or -1.
int32_t cue_slot(int32_t kind, int32_t n) {
    switch (kind) {
    case kSndCueMonster: return n >= 0 && n <= 186 ? n : -1;
    case kSndCueItem: return n >= 0 && n <= 60 ? kFirstItemSlot + n : -1;
    case kSndCueOther: return n >= 0 && n <= 7 ? kFirstOtherSlot + n : -1;
    default: return -1;
    }
}

const char* cue_name(int32_t kind) {
    switch (kind) {
    case kSndCueMonster: return "m";
    case kSndCueItem: return "item";
    default: return "etc";
    }
}

}  // namespace

void snd_reset_cues() {
    std::memset(&g_if, 0, sizeof g_if);
    // A zero word would read as a cue of type 0; the end mark makes a slot that is not loaded an
    // empty list.
    for (auto& slot : g_if.cues)
        for (SndCue& cue : slot) cue.word0 = kCueEnd;
    // 0 is a real bank id: left at 0, the first snd_set_group(7, 0, 0) would find its id already
    // stored and request nothing.
    for (uint16_t& id : g_if.group_ids) id = kSndNoGroup;
    dvd_set_cue_table(g_if.cues, sizeof g_if.cues);
}

void snd_init() {
    if (started()) return;
    snd_driver_init();
    g_if.flags = static_cast<uint8_t>((g_if.flags & kKeptBits) | kStarted);
}

void snd_quit() {
    if (!started()) return;
    snd_driver_quit_wrap();
    g_if.flags &= kKeptBits;
}

int32_t snd_update() {
    if (!started()) return 0;
    if ((g_if.flags & (kHeadersRead | kCommonLoaded)) == (kHeadersRead | kCommonLoaded)) return 1;
    if (g_if.flags & kHeadersRead) {
        // Only the mark is set here; the answer becomes 1 on the next call.
        if (snd_group_ready(0)) g_if.flags |= kCommonLoaded;
        return 0;
    }
    if (snd_driver_headers_read()) {
        // Set before the calls below, because snd_set_group and snd_load_cues refuse while up() is
        // false.
        g_if.flags |= kHeadersRead;
        snd_set_group(0, kSndCommonBank, 0);
        snd_set_group(7, 0, 0);
        if (game_archive_mode != 0) {
            // One archive read fills the whole array; with single files only the items are
            // requested here.
            snd_load_cues(kSndCueArchive, 0);
        } else {
            for (int32_t n = 0; n < kItemCues; ++n) snd_load_cues(kSndCueItem, n);
        }
    }
    return 0;
}

int32_t snd_is_started() { return started() ? 1 : 0; }

int32_t snd_suspend() {
    if (!up()) return 0;
    // The mark lets a repeated call answer 1 without suspending the driver twice.
    if (!(g_if.flags & kSuspended)) {
        snd_driver_suspend();
        g_if.flags |= kSuspended;
    }
    return 1;
}

int32_t snd_resume() {
    if (!up()) return 0;
    if (g_if.flags & kSuspended) {
        snd_driver_resume();
        g_if.flags &= static_cast<uint8_t>(~kSuspended);
    }
    return 1;
}

int32_t snd_get_se_volume() { return started() ? snd_driver_get_se_volume() : -1; }
int32_t snd_get_music_volume() { return started() ? snd_driver_get_music_volume() : -1; }

int32_t snd_set_se_volume(int32_t level) {
    if (!started()) return 0;
    level = std::clamp(level, 0, 127);
    snd_driver_set_se_volume(level);
    // The clamped level is saved, so a call with 200 stores 127.
    save_set_se_volume(level);
    return 1;
}

int32_t snd_set_music_volume(int32_t level) {
    if (!started()) return 0;
    level = std::clamp(level, 0, 127);
    snd_driver_set_music_volume(level);
    save_set_music_volume(level);
    return 1;
}

int32_t snd_is_stereo() { return started() ? snd_driver_is_stereo() : 0; }

int32_t snd_set_stereo(int32_t flag) {
    if (!started()) return 0;
    snd_driver_set_stereo(flag != 0 ? 1 : 0);
    return 1;
}

int32_t snd_fade_sound(uint16_t id, int32_t time_ms, int32_t target, uint32_t end_action) {
    if (!up()) return 0;
    snd_driver_fade_sound(id, time_ms, target, end_action);
    return 1;
}

int32_t snd_play(uint16_t id) {
    if (!up()) return 0;
    snd_driver_play(id);
    return 1;
}

// True while the interface is down, so that a caller waiting for a stream is not held up without
// sound.
bool snd_stream_loaded(uint16_t id) { return !up() || snd_stream_ready(id); }

int32_t snd_play_group_sound(int32_t slot, uint16_t sound) {
    if (!snd_group_ready(slot)) return 0;
    // The low byte is the sound's number within the group: 0x9005 plays number 5.
    snd_driver_play_se(slot, sound & 0xFF);
    return 1;
}

bool snd_group_ready(int32_t slot) {
    if (slot < 0 || slot > 7 || !up() || g_if.group_ids[slot] == kSndNoGroup) return false;
    // The id is stored when the bank is requested; a count other than 0 tells that the bank has
    // arrived.
    return snd_driver_state().banks[slot].count != 0;
}

const SndCue* snd_get_cues(int32_t kind, int32_t n) {
    if (!up()) return nullptr;
    const int32_t slot = cue_slot(kind, n);
    return slot < 0 ? nullptr : g_if.cues[slot];
}

int32_t snd_load_cues(int32_t kind, int32_t n) {
    if (!up()) return 0;
    char path[128];
    if (game_archive_mode == 0) {
        const int32_t slot = cue_slot(kind, n);
        if (slot < 0) return 0;
        // Monster 5 gives sd_intr/m005.bin, item 12 sd_intr/item012.bin.
        std::snprintf(path, sizeof path, "%s%s%03d.bin", "sd_intr/", cue_name(kind), n);
        return dvd_request_read(kCueReadCategory, 0, path, g_if.cues[slot], kCueSlotBytes, 0, nullptr, nullptr) !=
               nullptr;
    }
    if (game_archive_mode != 1 && game_archive_mode != 2) return 0;
    std::snprintf(path, sizeof path, "%sSECTL.MRG", "sd_intr/");
    if (kind == kSndCueArchive) {
        // The whole archive lands on the cue array: one larger than the array is refused.
        const int64_t length = dvd_file_length(path);
        if (length < 0 || length > static_cast<int64_t>(sizeof g_if.cues)) return 0;
        return dvd_request_read(kCueReadCategory, 0, path, g_if.cues, -1, 0, nullptr, nullptr) != nullptr;
    }
    const int32_t slot = cue_slot(kind, n);
    if (slot < 0) return 0;
    // The archive holds the lists in slot order, 256 bytes each: item 1 is slot 188 and is read
    // from offset 48128.
    return dvd_request_read(kCueReadCategory, 0, path, g_if.cues[slot], kCueSlotBytes, slot * kCueSlotBytes, nullptr,
                            nullptr) != nullptr;
}

int32_t snd_request_group(int32_t slot, int32_t bank_id) { return snd_group_request(slot, bank_id); }

int32_t snd_set_group(int32_t slot, uint32_t bank_id, int32_t force) {
    // 0xFFFF is the mark for no group, so the highest bank id is 0xFFFE.
    if (bank_id > 0xFFFE || slot < 0 || slot > 7 || !up()) return 0;
    if (bank_id != g_if.group_ids[slot]) {
        g_if.group_ids[slot] = static_cast<uint16_t>(bank_id);
        return snd_request_group(slot, static_cast<int32_t>(bank_id));
    }
    // An id already stored answers 1 even while its bank is still loading; force unloads the group
    // and requests it again.
    if (!force) return 1;
    snd_group_unload(slot);
    return snd_request_group(slot, static_cast<int32_t>(bank_id));
}

uint8_t snd_interface_state() { return g_if.flags; }
const SndIfState& snd_interface() { return g_if; }
