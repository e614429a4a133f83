/*
 * Runs the self test's entries in the order of one table and returns the total number of failures,
 * so 0 means that nothing failed. An entry is either a direct test, which reports through
 * selftest_check and so raises the shared total, or a group, which returns its own count for
 * selftest_run to add. While an entry runs it may call selftest_not_run to have itself listed as
 * not run. Two environment switches hold lists of entry names, one to leave entries out and one to
 * end the process inside an entry.
 */
#include "port/src/selftest/selftest_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "port/src/crash/crash_handler.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_scratch.h"

namespace {

// One of the two pointers is set in each entry. selftest_run tries direct first and otherwise
// calls group without a further test, so a new entry has to fill one. The name is also what the
// switches' lists are compared with.
struct SelftestEntry {
    const char* name;
    void (*direct)();  // a direct test, or null
    int (*group)();    // a group, or null
};

// The fixed order of the run.
constexpr SelftestEntry kEntries[] = {
    {"dvd_queue", selftest_dvd_queue, nullptr},
    {"effect_runner", selftest_effect_runner, nullptr},
    {"effect_modules", nullptr, selftest_effect_modules},
    {"gxstate_layout", selftest_gxstate_layout, nullptr},
    {"tpl_asset", nullptr, selftest_tpl_asset},
    {"models", nullptr, selftest_models},
    {"joints", nullptr, selftest_joints},
    {"files", nullptr, selftest_files},
    {"thp", nullptr, selftest_thp},
    {"tables", nullptr, selftest_tables},
    {"lights", nullptr, selftest_lights},
    {"game_div", nullptr, selftest_game_div},
    {"battle_bits", nullptr, selftest_battle_bits},
    {"mods", nullptr, selftest_mods},
    {"moddata", nullptr, selftest_moddata},
    {"doldata", nullptr, selftest_doldata},
    {"monsters", nullptr, selftest_monsters},
    {"new_missions", nullptr, selftest_new_missions},
    {"nmpolish", nullptr, selftest_nmpolish},
    {"stages", nullptr, selftest_stages},
    {"arena", nullptr, selftest_arena},
    {"new_arenas", nullptr, selftest_new_arenas},
    {"props", nullptr, selftest_props},
    {"vground", nullptr, selftest_vground},
    {"engage", nullptr, selftest_engage},
    {"routes", nullptr, selftest_routes},
    {"effect_skins", nullptr, selftest_effect_skins},
    {"layout", nullptr, selftest_layout},
    {"framegen", nullptr, selftest_framegen},
    {"flight", nullptr, selftest_flight},
    {"crash", nullptr, selftest_crash},
    {"disc", nullptr, selftest_disc},
    {"card", nullptr, selftest_card},
    {"depth_copy", nullptr, selftest_depth_copy},
    {"pipeline_cache", nullptr, selftest_pipeline_cache},
    {"shader_message", nullptr, selftest_shader_message},
    {"card_jumps", nullptr, selftest_card_jumps},
    {"input", nullptr, selftest_input},
    {"mouse", nullptr, selftest_mouse},
    {"settings_keys", nullptr, selftest_settings_keys},
    {"fast_forward", nullptr, selftest_fast_forward},
    {"cheats", nullptr, selftest_cheats},
    {"cheats_v2", nullptr, selftest_cheats_v2},
    {"missionsel", nullptr, selftest_missionsel},
    {"versus", nullptr, selftest_versus},
    {"manifest", nullptr, selftest_manifest},
    {"net", nullptr, selftest_net},
    {"vs_online", nullptr, selftest_vs_online},
    {"replay", nullptr, selftest_replay},
    {"upnp", nullptr, selftest_upnp},
    {"audio", nullptr, selftest_audio},
};

uint32_t g_total = 0;
// Null means that the current entry counts as run. Otherwise it points at g_reason.
const char* g_not_run_reason = nullptr;
char g_reason[512];

}  // namespace

void selftest_check(int ok, const char* text) {
    std::printf("[selftest] %s: %s\n", ok ? "PASS" : "FAIL", text);
    if (!ok) ++g_total;
}

void selftest_not_run(const char* reason) {
    // The text is copied, so the caller's buffer may go away afterwards. A reason longer than 511
    // characters is cut.
    std::snprintf(g_reason, sizeof g_reason, "%s", reason ? reason : "no reason given");
    g_not_run_reason = g_reason;
}

// Finds a whole name in a list separated by spaces or commas, with letter case counting. A missing
// list matches nothing.
bool selftest_listed(const char* list, const char* name) {
    if (!list || !name) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; *p;) {
        while (*p == ' ' || *p == ',') ++p;
        const char* end = p;
        while (*end && *end != ' ' && *end != ',') ++end;
        // Comparing the length first keeps "card" from matching the item "card_jumps". The test
        // end > p passes over the empty item left after a trailing comma.
        if (end > p && static_cast<size_t>(end - p) == length && std::strncmp(p, name, length) == 0) return true;
        p = end;
    }
    return false;
}

int selftest_run() {
    // The lines must survive a group that ends the process.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    g_total = 0;
    const char* skip = platform::env_switch(platform::EnvSwitch::SelftestSkip);
    // A test driver's switches are not part of a run's result: say that they were set.
    if (const char* fatal = platform::env_switch(platform::EnvSwitch::SelftestFatal))
        std::printf("[selftest] %s=%s\n", platform::env_switch_info(platform::EnvSwitch::SelftestFatal).name, fatal);
    int run = 0, not_run = 0;
    for (const SelftestEntry& entry : kEntries) {
        // Tested before anything of the entry starts, so a skipped entry leaves no breadcrumb and
        // adds no failures.
        if (selftest_listed(skip, entry.name)) {
            std::printf("[selftest] group %s: not run: left out by %s\n", entry.name,
                        platform::env_switch_info(platform::EnvSwitch::SelftestSkip).name);
            ++not_run;
            continue;
        }
        // Cleared for each entry, or a reason given by an earlier one would mark this one as not
        // run.
        g_not_run_reason = nullptr;
        std::printf("[selftest] group %s\n", entry.name);
        // Left before the entry's code runs, so a crash inside it can be tied to its name.
        crash_breadcrumbf("[selftest] group %s", entry.name);
        if (selftest_listed(platform::env_switch(platform::EnvSwitch::SelftestFatal), entry.name))
            crash_fatal("the self test was asked to end inside this group (PORT_SELFTEST_FATAL)", nullptr, nullptr,
                        false);
        uint32_t failures = 0;
        if (entry.direct) {
            // The total only grows during a run, so the difference is what this entry added. With
            // 5 before and 7 after, it had 2 failures.
            const uint32_t before = g_total;
            entry.direct();
            failures = g_total - before;
        } else {
            const int count = entry.group();
            // A negative count is taken as 0, since the cast would otherwise turn it into a huge
            // unsigned number.
            failures = count > 0 ? static_cast<uint32_t>(count) : 0;
            g_total += failures;
        }
        // Affects only the two run counters. Failures noted before the entry gave its reason stay
        // in the total.
        if (g_not_run_reason) {
            std::printf("[selftest] group %s: not run: %s\n", entry.name, g_not_run_reason);
            ++not_run;
        } else {
            ++run;
        }
        std::printf("[selftest] group %s: %u failure(s)\n", entry.name, failures);
    }
    // Waits until the loop is over, so entries can use the scratch space throughout the run.
    selftest_scratch_remove();
    std::printf("[selftest] %d group(s) run, %d not run\n", run, not_run);
    std::printf("[selftest] %u failure(s)\n", g_total);
    return static_cast<int>(g_total);
}
