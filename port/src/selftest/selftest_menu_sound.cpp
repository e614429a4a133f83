// The menu sounds' rules as the tick applies them, on a test clock with a player
// that only records what it was asked to start. The real clock, sound calls,
// requests, counters and the settings the tick reads are put back after.
#include "port/src/selftest/selftest_menu_sound.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/menu/menu_window.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"

namespace {

using namespace menu;

constexpr const char* kSetting = "audio.menu_sounds";
// The settings the tick reads, as the checks need them: a muted run still checks the rules.
constexpr struct {
    const char* key;
    const char* value;
} kForced[] = {{kSetting, "true"}, {"audio.mute", "false"}, {"audio.master", "100"}, {"audio.sfx", "100"}};
constexpr int kForcedCount = sizeof kForced / sizeof kForced[0];
constexpr uint64_t kMs = 1'000'000;
// Far from 0 so that no pacing state of the session's start counts.
constexpr uint64_t kStartNs = 10'000 * kMs;

uint64_t g_clock_ns = 0;
std::vector<uint16_t> g_started;

uint64_t test_clock() { return g_clock_ns; }

const char* record(uint16_t id, uint32_t* handle) {
    g_started.push_back(id);
    *handle = static_cast<uint32_t>(g_started.size());
    return nullptr;
}

// A setting as it was, put back with its source so that a run-only value stays out
// of the settings file; the test's own values are run-only for the same reason.
struct SavedSetting {
    char text[kSettingTextBytes];
    SettingSource source;
};

void set_for_test(const char* key, const char* value) {
    settings_set_from_text(key, value, SettingSource::CommandLine, nullptr, 0);
}

// Asks for each kind, then runs one tick; the ids the tick started.
std::vector<uint16_t> tick_after(std::initializer_list<int32_t> kinds, uint64_t tick_delay_ns = 0) {
    g_started.clear();
    for (int32_t kind : kinds) menu_sound_request(kind);
    g_clock_ns += tick_delay_ns;
    menu_sound_tick();
    return g_started;
}

}  // namespace

int menu_sound_selftest() {
    SelftestReporter report;
    SavedSetting saved[kForcedCount];
    for (int i = 0; i < kForcedCount; ++i) {
        settings_value_text(kForced[i].key, saved[i].text, sizeof saved[i].text);
        saved[i].source = settings_get_source(kForced[i].key);
        set_for_test(kForced[i].key, kForced[i].value);
    }
    g_clock_ns = kStartNs;
    menu_sound_begin_test(test_clock, record);

    report.check(tick_after({kMenuSoundMove, kMenuSoundBack, kMenuSoundDecide}) == std::vector<uint16_t>{0x9001},
                 "menu sounds: one sound per tick, the most important request (back over decide and move)");

    g_clock_ns += 1000 * kMs;
    int moves = 0;
    for (int i = 0; i < 12; ++i) {
        moves += static_cast<int>(tick_after({kMenuSoundMove}).size());
        g_clock_ns += 33 * kMs;
    }
    report.check(moves == 4, "menu sounds: 12 moves in 400 ms make 4 sounds (paced at 80 ms)");

    g_clock_ns += 1000 * kMs;
    report.check(tick_after({kMenuSoundDecide}, 200 * kMs).empty(),
                 "menu sounds: a request older than 150 ms is dropped");

    g_clock_ns += 1000 * kMs;
    set_for_test(kSetting, "false");
    report.check(tick_after({kMenuSoundOpen}).empty(), "menu sounds: none with the setting off");

    menu_sound_end_test();
    for (int i = 0; i < kForcedCount; ++i)
        settings_set_from_text(kForced[i].key, saved[i].text, saved[i].source, nullptr, 0);
    return report.failures();
}
