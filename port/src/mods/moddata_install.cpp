#include "port/src/mods/moddata_install.h"

#include <cstdio>
#include <vector>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/gamedata/game_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/moddata_schema.h"

namespace {

const ModData* g_installed = nullptr;
// Earlier merged data stay allocated: the game and the asset loader may still point into them.
std::vector<const ModData*> g_earlier;

// A unit's monster id must name a monster the game has: a roster monster, none, or a new monster of a mod.
bool unit_monster_usable(int64_t id) { return (id >= 0 && id < kRosterMonsterCount) || id == kMonsterByteNone; }

void apply_text(const ModDataEdit& edit) {
    const int set = textbank_set(static_cast<int32_t>(edit.value), edit.text.empty() ? nullptr : edit.text.c_str(),
                                 edit.codes.empty() ? nullptr : edit.codes.data(),
                                 static_cast<int32_t>(edit.codes.size()), edit.wide);
    if (!set)
        std::printf("[mods] text %d (%s line %d) does not fit the text bank's spare room and is not applied\n",
                    static_cast<int32_t>(edit.value), edit.file.c_str(), edit.line);
}

void apply_events(const ModDataEdit& edit) {
    if (!events_install_block(edit.bytes.data(), edit.bytes.size()))
        std::printf("[mods] %s does not pass the event script check and is not applied\n", edit.file.c_str());
}

}  // namespace

int moddata_apply_value(const ModDataEdit& edit) {
    if (edit.kind != kEditMember || !edit.member || !edit.target) return 0;
    if (moddata_member_is_unit_monster_id(edit.member) && !unit_monster_usable(edit.value)) {
        std::printf("[mods] %s = %lld (%s line %d): no installed mod defines a new monster with id %lld; not applied\n",
                    edit.path.c_str(), static_cast<long long>(edit.value), edit.file.c_str(), edit.line,
                    static_cast<long long>(edit.value));
        return 0;
    }
    moddata_store_value(*edit.member, edit.target, edit.value, edit.number);
    return 1;
}

void mods_print_message(void*, const char* text) { std::printf("[mods] %s\n", text); }

void moddata_install(const ModData* data) {
    gamedata_init_once();
    gamedata_install();
    textbank_install();
    events_install_disc();
    for (int32_t i = 0; i < moddata_count(data); ++i) {
        const ModDataEdit& edit = *moddata_item(data, i, nullptr, nullptr);
        switch (edit.kind) {
        case kEditMember: moddata_apply_value(edit); break;
        case kEditText: apply_text(edit); break;
        case kEditEvents: apply_events(edit); break;
        default: break;  // content entries: their own installers read them
        }
    }
    if (g_installed && g_installed != data && static_cast<int32_t>(g_earlier.size()) < kModDataEarlierMax)
        g_earlier.push_back(g_installed);
    g_installed = data;
}

const ModData* moddata_installed() { return g_installed; }
