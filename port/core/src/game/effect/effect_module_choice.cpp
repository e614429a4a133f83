/*
 * Decides which module a load really runs: the table's row, a test row or the stub. The
 * environment switches are read on first use and then kept, so the choice stays the same through a
 * run unless the tests reset it. effect_presentation reports the same inputs through the same
 * helpers, so reading it fixes these values just as a load would.
 */
#include "port/core/src/game/effect/effect_module_choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/game_random.h"

namespace {

using platform::EnvSwitch;

constexpr int32_t kNoForcedBasic = -1;
constexpr int32_t kModeStub = 1;

struct StubList {
    char names[kEffectStubNamesMax][kEffectStubNameMax + 1];
    int32_t count;
};

int g_force_stub = 0;
int g_test_modules = 0;
bool g_forced_basic_read = false;
int32_t g_forced_basic = kNoForcedBasic;
bool g_stub_list_read = false;
StubList g_stub_list;

int32_t forced_basic() {
    if (!g_forced_basic_read) {
        g_forced_basic_read = true;
        uint64_t number = 0;
        g_forced_basic = platform::env_switch_whole(EnvSwitch::FxForceB, number) ? static_cast<int32_t>(number)
                                                                                  : kNoForcedBasic;
    }
    return g_forced_basic;
}

bool is_separator(char c) { return c == ',' || c == ' ' || c == ';'; }

// Splits at commas, blanks and semicolons, so "a1,,b2 c3" gives three names. A name that is too
// long is dropped whole, not cut, and reading stops once the table is full. Setting the count to 0
// here is what discards the names of an earlier read.
const StubList& stub_list() {
    if (g_stub_list_read) return g_stub_list;
    g_stub_list_read = true;
    g_stub_list.count = 0;
    const char* p = platform::env_switch(EnvSwitch::EffectStub);
    while (p != nullptr && *p != '\0' && g_stub_list.count < kEffectStubNamesMax) {
        while (is_separator(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !is_separator(*p)) ++p;
        const size_t length = static_cast<size_t>(p - start);
        if (length == 0 || length > static_cast<size_t>(kEffectStubNameMax)) continue;
        std::memcpy(g_stub_list.names[g_stub_list.count], start, length);
        g_stub_list.names[g_stub_list.count++][length] = '\0';
    }
    return g_stub_list;
}

bool listed_as_stub(const char* name) {
    const StubList& list = stub_list();
    for (int32_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.names[i], name) == 0) return true;
    return false;
}

int32_t effects_mode() {
    const auto mode = port_services().effects_mode;
    return mode != nullptr ? mode() : 0;
}

}  // namespace

const EffectModuleDef* effect_module_choose(int32_t kind, int32_t number) {
    // Replaced before the lookup, so the stub list and the size check apply to the forced module,
    // not to the one asked for.
    if (kind == kEffectKindBasic && forced_basic() >= 0) number = forced_basic();
    if (g_force_stub != 0 || effects_mode() != 0 || !effect_work_memory_available()) return effect_stub_module();
    const EffectModuleDef* row = g_test_modules != 0 ? effect_test_module_row(kind, number) : effect_module_find(kind, number);
    if (row == nullptr || listed_as_stub(row->name)) return effect_stub_module();
    // The limit itself still fits: 32768 bytes run, 32769 take the stub.
    if (*row->work_size > kEffectWorkLimitBytes) {
        std::fprintf(stderr, "[effects] %s: work struct is %u bytes on this host, over the %u-byte slot: stubbed\n",
                     row->name, *row->work_size, kEffectWorkLimitBytes);
        return effect_stub_module();
    }
    return row;
}

void effect_module_set_force_stub(int on) { g_force_stub = on; }

int effect_module_force_stub() { return g_force_stub; }

void effect_module_set_test_modules_for_tests(int on) { g_test_modules = on; }

EffectPresentation effect_presentation() {
    EffectPresentation p{};
    // Any nonzero mode or switch is recorded as 1, so two peers compare equal whenever they choose
    // alike.
    p.mode = effects_mode() != 0 ? kModeStub : 0;
    p.force_stub = g_force_stub != 0 ? 1 : 0;
    p.force_basic = forced_basic();
    const StubList& list = stub_list();
    if (list.count > 0) {
        StateHash hash;
        // The terminating zero is hashed too, so the names ab and c do not run together into the
        // same bytes as a and bc.
        for (int32_t i = 0; i < list.count; ++i) hash.bytes(list.names[i], std::strlen(list.names[i]) + 1);
        p.stub_names_hash = hash.value;
    }
    return p;
}

void effect_module_choice_reset_for_tests() {
    g_forced_basic_read = false;
    g_forced_basic = kNoForcedBasic;
    g_stub_list_read = false;
}
