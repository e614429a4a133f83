/*
 * Sets up and resets the battle's monster records and loads the models, sounds, effects, pictures
 * and music that go with them. A record points at its entry in the side's unit instead of copying
 * it, so units are built before records are filled. Records in turn come before abilities, since a
 * linked special looks at the other two slots of its side, and before the loaders, which skip
 * slots without a monster. Abilities and outside callers set statuses through the same
 * battle_status_inflict.
 */
#include "port/core/src/game/battle/battle_monsters.h"

#include <algorithm>

#include "game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_watch.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/hud/ranking_window.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr uint16_t kMonsterIdNone = 0xFFFF;
constexpr int32_t kStatusLevelMax = 15;
constexpr int32_t kStatusTimer0 = 0;
// Statuses from 4 upwards are the ones immunity blocks; 0 to 3 can be set on an immune monster.
constexpr int32_t kStatusTimer4 = 4;

// Ability kinds acted on at set-up.
constexpr uint8_t kAbilityStatus0 = 1;
constexpr uint8_t kAbilityImmune = 2;
constexpr uint8_t kAbilityItemBonus = 3;
constexpr uint8_t kAbilityReduced = 21;
constexpr uint8_t kMarshalAbilityBattle = 4;
// Specials: one that needs a special card, one linked with the side's other two monsters.
constexpr uint8_t kSpecialNeedsCard = 8;
constexpr uint8_t kSpecialLinked = 1;
constexpr uint8_t kSpecialCardCategory = 0;
constexpr uint8_t kSpecialCardSubEffect = 2;
constexpr uint8_t kSkillNone = 255;

// Model rows.
constexpr int32_t kMarshalPictureLast = 56;

// Music.
constexpr uint16_t kMusicStart = 0x1009;
constexpr uint16_t kStoryMusic[kStoryCount][2] = {{0x1016, 0x1019}, {0x1020, 0x1022}, {0x1029, 0x102B}};
constexpr uint16_t kMusicChallengePlain = 0x103F;
constexpr uint16_t kMusicRivalA = 0x1031;
constexpr uint16_t kMusicRivalB = 0x1032;
constexpr uint16_t kMusicRivalC = 0x1033;
constexpr uint16_t kMusicLastMarshals = 0x1018;
constexpr uint32_t kChallengeRanked = 5;

// Effect modules.
constexpr uint16_t kFxModuleMask = 0x0FFF;
// This equals the module mask itself, so a definition with all twelve low bits set means no
// special effect module.
constexpr int32_t kFxModuleNone = 0x0FFF;
constexpr int32_t kBasicPriority = 2;
constexpr int32_t kSpecialPriority = 1;


int32_t side_unit_number(int32_t side) { return battle_side_unit(side); }

BattleUnit* side_unit(int32_t side) { return unit_get(side, side_unit_number(side)); }

int32_t monster_level(const BattleMonster& m) { return m.unit_mon->stats.level; }

bool present(int32_t side, int32_t slot) {
    const BattleMonster* m = battle_monster(side, slot);
    return m != nullptr && m->unit_mon != nullptr;
}

// Real ids come back as they are and an empty slot as -1, so callers can compare without a
// separate presence test.
int32_t present_id(int32_t side, int32_t slot) { return present(side, slot) ? battle_monster(side, slot)->unit_mon->id : -1; }

void set_linked(BattleMonster& m, int32_t side, int32_t slot, const MonsterSpecial& special, bool* counts) {
    // eff_val2 packs two partner ids, one per byte: 0x1205 names monsters 18 and 5. The partners
    // are looked for in the side's other slots, which for slot 2 are slots 0 and 1.
    const int32_t high = special.eff_val2 >> 8;
    const int32_t low = special.eff_val2 & 0xFF;
    const int32_t p1 = (slot + 1) % kBattleSlots;
    const int32_t p2 = (slot + 2) % kBattleSlots;
    const int32_t id1 = present_id(side, p1);
    const int32_t id2 = present_id(side, p2);
    *counts = false;
    // A nonzero eff_up demands both partners, in either order. Link A always receives the slot of
    // the high id and link B that of the low id, whichever way round they stand.
    if (special.eff_up != 0) {
        if (id1 < 0 || id2 < 0) return;
        if (id1 == high && id2 == low) {
            StanceLinkA::set(m.stance_bits, static_cast<uint32_t>(p1));
            StanceLinkB::set(m.stance_bits, static_cast<uint32_t>(p2));
        } else if (id1 == low && id2 == high) {
            StanceLinkA::set(m.stance_bits, static_cast<uint32_t>(p2));
            StanceLinkB::set(m.stance_bits, static_cast<uint32_t>(p1));
        } else {
            return;
        }
    } else if (id1 == low) {
        StanceLinkA::set(m.stance_bits, static_cast<uint32_t>(p1));
    } else if (id2 == low) {
        StanceLinkA::set(m.stance_bits, static_cast<uint32_t>(p2));
    } else {
        return;
    }
    *counts = true;
}

int32_t inflict_one(BattleMonster& m, int32_t status, int32_t value) {
    const bool immune = ProtectImmune::get(m.protect_bits) != 0;
    const uint32_t level = static_cast<uint32_t>(std::clamp(value, 0, kStatusLevelMax));
    const uint32_t on = value != 0 ? 1u : 0u;
    // This comes before the switch, so for an immune monster a value of 0 does not clear statuses
    // 4 to 7 either.
    if (status >= kStatusTimer4 && immune) return 0;
    // Only statuses 0 and 4 keep the level, limited to 15; the others store just on or off.
    switch (status) {
        case 0: SaTimer0::set(m.sa, level); break;
        case 1: SaS1::set(m.sa, on); break;
        case 2: SaS2::set(m.sa, on); break;
        case 3: SaS3::set(m.sa, on); break;
        case 4: SbTimer4::set(m.sb, level); break;
        case 5: SbS5::set(m.sb, on); break;
        case 6: SbS6::set(m.sb, on); break;
        default: SbS7::set(m.sb, on); break;
    }
    // The counter restarts on each change, and 1 is returned for clearing as well as setting.
    // Callers that want to know whether a status took must also look at the value.
    m.timer[status] = 0;
    return 1;
}

}  // namespace

void battle_monster_init(BattleMonster* record, BattleUnitMonster* unit_mon) {
    if (record == nullptr) return;
    *record = BattleMonster{};
    if (unit_mon != nullptr && unit_mon->id != kMonsterIdNone) {
        record->unit_mon = unit_mon;
        record->shown_hp = unit_mon->stats.hp_now;
        // The battle energy is the stat without its low four bits: a stat of 80 starts the battle
        // with 5.
        record->energy = static_cast<uint8_t>(unit_mon->stats.energy >> 4);
    }
    // Links hold slot numbers, so a zeroed field would name slot 0 as a partner; the none value
    // has to be written explicitly.
    StanceLinkA::set(record->stance_bits, kBattleLinkNone);
    StanceLinkB::set(record->stance_bits, kBattleLinkNone);
}

void battle_monster_reset(BattleMonster* record, BattleUnitMonster* unit_mon) {
    if (record == nullptr) return;
    // A null entry means keep the present one along with its shown HP and energy, whereas an entry
    // with the empty id removes the monster from the record.
    if (unit_mon != nullptr) {
        const bool empty = unit_mon->id == kMonsterIdNone;
        record->unit_mon = empty ? nullptr : unit_mon;
        record->shown_hp = empty ? 0 : unit_mon->stats.hp_now;
        record->energy = empty ? 0 : static_cast<uint8_t>(unit_mon->stats.energy >> 4);
    }
    // The bonus must return to 0 because applying the abilities adds to it; otherwise it would
    // grow with each reset.
    record->item_bonus = 0;
    record->stance_bits &= kStanceKeptByReset;
    StanceLinkA::set(record->stance_bits, kBattleLinkNone);
    StanceLinkB::set(record->stance_bits, kBattleLinkNone);
    record->sa &= kSaKeptByReset;
    // Clearing the whole word drops statuses 4 to 7 and also the mark of an active special, which
    // returns only when the special is applied again.
    record->sb = 0;
    record->protect_bits &= kProtectKeptByReset;
}

void battle_monsters_reset(int32_t flags, MonsterMask mask) {
    // battle_mask_pop empties the mask as the loop runs, so the full set is kept for loading the
    // effects afterwards.
    const MonsterMask all = mask;
    bool rebuilt[kBattleSides] = {};
    int32_t side = 0, slot = 0;
    while (battle_mask_pop(&mask, &side, &slot)) {
        // The side's unit is rebuilt when its first monster comes up, before any of its entries is
        // handed to a record, and only once however many of its slots are in the mask.
        if (!rebuilt[side]) {
            unit_build_from_formation(side, side_unit_number(side), -1, 0);
            rebuilt[side] = true;
        }
        BattleUnit* unit = side_unit(side);
        BattleUnitMonster* entry = (flags & kResetKeepEntry) || unit == nullptr ? nullptr : &unit->monster[slot];
        battle_monster_reset(battle_monster(side, slot), entry);
        if (flags & kResetAbilities) battle_monster_apply_abilities(kApplyAbilities | kApplySpecial, side, slot);
    }
    if (flags & kResetLoadEffects) battle_load_effects(all);
}

int32_t battle_status_inflict(BattleMonster* record, int32_t status, int32_t value) {
    if (record == nullptr || record->unit_mon == nullptr || status < 0) return 0;
    if (status < kBattleStatusCount) return inflict_one(*record, status, value);
    int32_t count = 0;
    // Status 8 and above means all eight. The result counts those changed: 8 normally, 4 for an
    // immune monster.
    for (int32_t s = 0; s < kBattleStatusCount; ++s) count += inflict_one(*record, s, value);
    return count;
}

int battle_monster_has_special_card(int32_t side, int32_t slot) {
    if (!present(side, slot)) return 0;
    for (const CardSlot& card : battle_monster(side, slot)->unit_mon->stats.card) {
        if (card.skill == kSkillNone) continue;
        const SkillDef* skill = skill_def_get(card.skill);
        // The low four bits hold the category; the card counts only when both category and sub
        // effect match, and one such card is enough.
        if (skill != nullptr && (skill->category_target & 0x0F) == kSpecialCardCategory &&
            skill->sub_effect == kSpecialCardSubEffect)
            return 1;
    }
    return 0;
}

void battle_monster_apply_abilities(int32_t what, int32_t side, int32_t slot) {
    if (!present(side, slot)) return;
    BattleMonster& m = *battle_monster(side, slot);
    const MonsterDef* def = m.unit_mon->def;
    if (def == nullptr) return;
    const int32_t level = monster_level(m);
    // A required level of 0 means there is no ability in that place, so it is never in force.
    auto in_force = [level](uint8_t req_level) { return req_level != 0 && req_level <= level; };
    if (what & kApplyAbilities) {
        for (const MonsterAbility& a : def->ability) {
            if (!in_force(a.req_level)) continue;
            switch (a.kind) {
                case kAbilityStatus0: battle_status_inflict(&m, kStatusTimer0, a.value); break;
                case kAbilityImmune: ProtectImmune::set(m.protect_bits, 1); break;
                // Bonuses of several abilities add up: 50 and 30 give 80.
                case kAbilityItemBonus: m.item_bonus = static_cast<int16_t>(m.item_bonus + a.value); break;
                case kAbilityReduced: ProtectReduced::set(m.protect_bits, 1); break;
                default: break;
            }
        }
    }
    if (what & kApplySpecial) {
        const MonsterSpecial& special = def->special;
        if (!in_force(special.req_level)) return;
        // A special whose condition is not met leaves the active mark untouched instead of
        // clearing it, so the record should have been initialised or reset beforehand.
        if (special.target_kind == kSpecialNeedsCard && !battle_monster_has_special_card(side, slot)) return;
        bool counts = true;
        if (special.target_kind == kSpecialLinked) set_linked(m, side, slot, special, &counts);
        if (counts) SbActive::set(m.sb, 1);
    }
}

void battle_side_update_marshal_flag(int32_t side) {
    BattleSide& s = battle_side(side);
    const BattleUnit* unit = side_unit(side);
    const MarshalDef* def = unit != nullptr ? unit->marshal_def : nullptr;
    const bool on = def != nullptr && def->ability_level != 0 && unit->marshal_stats.level >= def->ability_level &&
                    def->ability == kMarshalAbilityBattle;
    // The flag is written in both cases, so a side whose marshal no longer qualifies loses it on
    // the next update.
    SideMarshalAbility4::set(s.flags, on ? 1u : 0u);
}

void battle_init_monsters(int32_t flags) {
    for (int32_t side = 0; side < kBattleSides; ++side) {
        BattleUnit* unit = unit_build_from_formation(side, side_unit_number(side), -1, 0);
        // When the build returns no unit, the side's existing one is used, and if that is missing
        // too the records are left empty.
        if (unit == nullptr) unit = side_unit(side);
        BattleSide& s = battle_side(side);
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            BattleMonster& m = s.mon[slot];
            battle_monster_init(&m, unit != nullptr ? &unit->monster[slot] : nullptr);
            // With the hide flag, a model is made fully transparent if its row holds another
            // monster's model, is not loaded yet, or belongs to a monster at 0 HP.
            if (!(flags & kBattleEnterHideMismatch) || m.unit_mon == nullptr) continue;
            const int32_t row = s.model_row[slot];
            if (model_slot_get_id(row) != monster_card_number(m.unit_mon->id) || !model_is_loaded(row) ||
                m.unit_mon->stats.hp_now == 0)
                model_set_alpha(row, 0);
        }
    }
    for (int32_t side = 0; side < kBattleSides; ++side)
        for (int32_t slot = 0; slot < kBattleSlots; ++slot)
            battle_monster_apply_abilities(kApplyAbilities | kApplySpecial, side, slot);
}

int battle_monster_load_sound(int32_t side, int32_t slot, int32_t load) {
    if (!present(side, slot)) return 0;
    // A mod's new monster has no bank or cues of its own on the disc.
    const int32_t id = monster_donor(battle_monster(side, slot)->unit_mon->id);
    // Sound groups are numbered from 1 across both sides: side 0 uses 1 to 3, and side 1 slot 2
    // gets group 6. Cues are loaded only if the group call reports success and loading was asked
    // for; the function returns 1 for a present monster either way.
    if (snd_set_group(side * kBattleSlots + slot + 1, static_cast<uint32_t>(id + 1), load) && load != 0)
        snd_load_cues(0, id);
    return 1;
}

void battle_load_effects(MonsterMask mask) {
    int32_t side = 0, slot = 0;
    for (MonsterMask left = mask; battle_mask_pop(&left, &side, &slot);) battle_monster_load_sound(side, slot, 0);
    // Every module is marked first, so that loading one never unloads another the battle needs.
    for (int pass = 0; pass < 2; ++pass)
        for (MonsterMask left = mask; battle_mask_pop(&left, &side, &slot);) {
            if (!present(side, slot)) continue;
            const BattleUnitMonster& e = *battle_monster(side, slot)->unit_mon;
            const int32_t basic = MON_FX_B(e.id);
            // The special's module comes from the definition, so a monster without one loads just
            // its basic module.
            const int32_t special = e.def != nullptr ? (e.def->fx & kFxModuleMask) : kFxModuleNone;
            if (pass == 0) {
                effect_module_mark_linked(kEffectKindBasic, basic);
                if (special != kFxModuleNone) effect_module_mark_linked(kEffectKindSpecial, special);
            } else {
                effect_module_load(kEffectKindBasic, basic, kBasicPriority, 0);
                if (special != kFxModuleNone) effect_module_load(kEffectKindSpecial, special, kSpecialPriority, 0);
            }
        }
}

void battle_load_pictures(int32_t flags) {
    asset_load(kAssetEffect, 0, 0);
    // Coming from the title scene, the demo picture and the team pictures are loaded even without
    // the load flag; the marshal and monster pictures further down need it.
    if (scene_get(-1) == kSceneTitle) {
        asset_load(kAssetSystem, kDemoPictureSub, 0);
        battle_preload_team_pictures();
    }
    if (!(flags & kBattleEnterLoadAssets)) return;
    for (int32_t side = 0; side < kBattleSides; ++side) {
        const BattleUnit* unit = side_unit(side);
        const Formation* team = unit != nullptr ? formation_get(side, unit->side_team & 0x0F) : nullptr;
        // Marshals above the last picture number have no picture to load and are passed over.
        if (team != nullptr && team->marshal <= kMarshalPictureLast)
            asset_host_load(kAssetGeneral, team->marshal, team->marshal);
    }
    for (int32_t side = 0; side < kBattleSides; ++side)
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            const int32_t id = present_id(side, slot);
            if (id >= 0) asset_host_load(kAssetPicture, id, monster_card_number(id));
        }
}

void battle_place_monster_models(int32_t flags) {
    for (int32_t side = 0; side < kBattleSides; ++side) {
        // Side 0 is turned half a circle about the vertical axis and side 1 is not.
        const Vec rotation = {0.0f, side == 0 ? kPi : 0.0f, 0.0f};
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            const int32_t row = battle_unit_model(side, slot);
            if (!present(side, slot)) {
                // An empty slot gives up its model row, so a monster from an earlier battle does
                // not stay assigned to it.
                model_slot_assign(row, kModelIdNone);
                continue;
            }
            const int32_t length = model_anim_length(row, model_anim_current(row));
            model_set_visible(row, 1);
            model_set_box_bounds(row, 1);
            const int32_t model = monster_card_number(present_id(side, slot));
            // A row that already holds the right model is left alone, which avoids loading it
            // again.
            if (model_slot_get_id(row) != model) model_load(row, model);
            model_set_rot(row, &rotation);
            // The animation starts at a random frame, so monsters need not move in step: a roll of
            // 32768 with length 60 gives 30. A negative length counts as 0.
            model_anim_seek(row, static_cast<float>(
                                     sbl_trunc_int(static_cast<double>(SBL_Rand()) / 65536.0 * std::max(length, 0))));
        }
    }
    for (int32_t side = 0; side < kBattleSides; ++side)
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            Vec home;
            if (battle_home_position(side, slot, &home)) model_set_pos(battle_unit_model(side, slot), &home);
        }
    if (flags & kBattleEnterLoadAssets) battle_load_effects(kMonsterMaskAll);
}

void battle_play_music() {
    const int32_t prev = scene_get(-1);
    // After the title scene nothing is played here, so whatever is sounding stays as it is.
    if (prev == kSceneTitle) return;
    // The story value is clamped because it indexes the music table directly.
    const int32_t story = std::clamp(save_get_story(), 0, kStoryCount - 1);
    // The second track of the story's pair is taken when side 1 fields unit 0, the first one
    // otherwise.
    uint16_t music = kStoryMusic[story][side_unit_number(1) == 0 ? 1 : 0];
    const BattleUnit* unit = side_unit(1);
    const Formation* team = unit != nullptr ? formation_get(1, unit->side_team & 0x0F) : nullptr;
    // The opposing marshal can replace that choice. In a challenge below the ranked setting the
    // marshal does not matter, and outside challenges a marshal not listed keeps the story track.
    if (team != nullptr) {
        const int32_t m = team->marshal;
        if (prev == kSceneChallenge) {
            if (game_config_get(kConfigChallenge) < kChallengeRanked) music = kMusicChallengePlain;
            else if (m == 28 || m == 48) music = kMusicRivalB;
            else if (m == 29) music = kMusicRivalC;
            else music = kStoryMusic[story][0];
        } else if (m == 17 || m == 20 || m == 27 || m == 47) {
            music = kMusicRivalA;
        } else if (m == 29 || m == 48) {
            music = kMusicRivalC;
        } else if (m == 28) {
            music = kMusicRivalB;
        } else if (m >= 56) {
            music = kMusicLastMarshals;
        }
    }
    snd_play(kMusicStart);
    snd_play(music);
}
