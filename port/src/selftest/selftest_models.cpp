// Real models of the disc loaded into the game's model slots through the game's
// own path: each loaded joint tree must agree with the game's own counts, every
// display list and vertex array must lie in the loaded archive with a recorded
// extent, and the counters of converted and live archive sets must hold over
// loads, reloads, releases and scenery loads. The single loads name models by
// the retail disc's card numbers; a disc whose card numbers do not name them
// lends its own first three.
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "game/sbl/jobj.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/selftest/model_tree_walk.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_model_load.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

// Three slots are used, so the models of the single loads stay in 0x11 and 0x12 while every_model
// works through 0x13.
constexpr int32_t kFirstSlot = 0x11, kSecondSlot = 0x12, kEverySlot = 0x13;
constexpr int32_t kFirstModel = 0x37B, kSecondModel = 0x37A, kReloadModel = 0x37C;
constexpr int32_t kLastCardNumber = 4095;
constexpr int32_t kLastMonster = kMonsterDiscCount - 1;
// Keeps the run over all models from passing on an almost empty list, where passed and tried would
// be equal as well.
constexpr uint32_t kTriedAtLeast = 100;
constexpr int32_t kAliveBound = 5;
constexpr int32_t kArenaScene = 0, kStageScene = 1;
constexpr int32_t kSceneryChecked = 2;
constexpr int32_t kSceneryGrowthBound = 20;
constexpr uint32_t kArchiveHeaderBytes = 32;

// A snapshot of the archive totals. The checks compare two of them, because earlier loads have
// already moved the numbers.
struct Counters {
    int32_t converted = 0, alive = 0, released = 0;
    uint64_t host_bytes = 0;
};

Counters counters() {
    Counters c;
    model_archive_stats(&c.converted, &c.alive, &c.released, &c.host_bytes);
    return c;
}

// The raw image's start and size must be set before the walk, which judges the pointers against
// them. The walk begins at the root's child, so the root itself is not among the joints, and
// without a root the counts stay zero.
ModelTreeStats walk(const ModelSlot* s) {
    ModelTreeStats t{};
    t.raw = s->file;
    t.raw_bytes = s->archive.file_size;
    if (s->root != nullptr) model_tree_walk(s->root->child, t);
    return t;
}

// A slot can have a record and still hold no model; a negative ready means it is not loaded.
bool loaded(const ModelSlot* s) { return s != nullptr && s->ready >= 0; }

// Compares the walk's own counts with those the game stored in the slot while building the tree,
// so a branch lost or visited twice shows up as a different number.
bool tree_agrees(const ModelSlot* s, const ModelTreeStats& t) {
    return t.joints == s->joint_count && t.pobjs == s->pobj_count && t.bad_scales == 0;
}

bool arrays_sound(const ModelTreeStats& t) { return t.outside == 0 && t.arrays_with_extent == t.arrays; }

void slot_checks(SelftestReporter& report, const char* label, int32_t slot) {
    const ModelSlot* s = model_slot(slot);
    // Everything below reads through s, so a missing record is reported once and ends the checks.
    if (s == nullptr) {
        report.checkf(false, "%s: the slot has a record", label);
        return;
    }
    // The terms go from the outside in, so models[0] is read only once the scene and its list are
    // known to exist. The separate test for 0xFFFFFFFF rejects a count with all bits set, which a
    // test for more than zero on an unsigned count lets through.
    report.checkf(s->ready >= 0 && s->scene != nullptr && s->scene->models != nullptr &&
                      s->scene->models[0] != nullptr && s->root != nullptr && s->joint_count > 0 &&
                      s->joint_count != 0xFFFFFFFFu,
                  "%s: loaded (state %d), scene_data and joint tree built", label, s->ready);
    // Runs even when the check above failed; walk() copes with a missing root, and the counts then
    // tell how far the load got.
    const ModelTreeStats t = walk(s);
    report.checkf(tree_agrees(s, t), "%s: %d joints counted by the game, %d in the tree, %d pobjs", label,
                  static_cast<int>(s->joint_count), static_cast<int>(t.joints), static_cast<int>(t.pobjs));
    report.checkf(arrays_sound(t),
                  "%s: display lists and vertex arrays lie in the raw image (%d), every array has an extent (%d of %d)",
                  label, static_cast<int>(t.outside), static_cast<int>(t.arrays_with_extent),
                  static_cast<int>(t.arrays));
    // The archive record and the slot must name the same buffer, since walk() takes the start from
    // one and the size from the other.
    report.check(s->archive.file_size >= kArchiveHeaderBytes && s->file != nullptr && s->archive.file == s->file,
                 "the slot's SBL_Archive record is filled");
}

// A load is done once it was served; its state is for the slot checks to judge.
bool load(int32_t slot, int32_t model) { return selftest_model_load(slot, model) && model_slot(slot) != nullptr; }

// The three models of the single loads: the retail card numbers when this disc's
// card numbers name monsters with them, else the disc's first three card numbers.
struct SingleModels {
    // A field is -1 when the disc has too few monsters, and must be tested before it is passed to
    // load().
    int32_t first, second, reload;
};

// An answer above kLastMonster is taken as a number that no monster carries; every_model skips
// numbers by the same rule.
bool names_monster(int32_t card_number) { return monster_from_card_number(card_number) <= kLastMonster; }

SingleModels single_models() {
    // All three must be known, otherwise all three are replaced, so retail numbers and the disc's
    // own are never mixed.
    if (names_monster(kFirstModel) && names_monster(kSecondModel) && names_monster(kReloadModel))
        return {kFirstModel, kSecondModel, kReloadModel};
    int32_t found[3] = {-1, -1, -1};
    // Stops at the third hit. If the first monsters carry the numbers 5, 9 and 12, those become
    // first, second and reload; with only two monsters, reload stays -1 and its check fails.
    for (int32_t n = 1, k = 0; n <= kLastCardNumber && k < 3; ++n)
        if (names_monster(n)) found[k++] = n;
    return {found[0], found[1], found[2]};
}

void single_loads(SelftestReporter& report) {
    const SingleModels m = single_models();
    if (m.first != kFirstModel)
        report.note("models: the disc's card numbers do not name 0x%X, 0x%X and 0x%X; its own 0x%X, 0x%X and 0x%X "
                    "stand in",
                    kFirstModel, kSecondModel, kReloadModel, m.first, m.second, m.reload);
    char label[32];
    // Taken before the load, so that the check below can ask for exactly one more converted
    // archive.
    Counters before = counters();
    // The checks inside need a record in the slot, so they are skipped when the load itself has
    // failed.
    if (report.checkf(m.first >= 0 && load(kFirstSlot, m.first),
                      "model 0x%X loads into slot 0x11 (model_load, loader, model_parse_archive)", m.first)) {
        std::snprintf(label, sizeof label, "model 0x%X", m.first);
        slot_checks(report, label, kFirstSlot);
        const Counters after = counters();
        report.check(after.alive > 0 && after.converted == before.converted + 1,
                     "one archive converted, its set is alive");
        // Reading them is the check: a translation that left them dangling faults here.
        const ModelSlot* s = model_slot(kFirstSlot);
        if (s->scene != nullptr) {
            volatile const void* light = s->scene->lights != nullptr ? s->scene->lights[0] : nullptr;
            // Storing into a volatile byte keeps this read from being dropped as unused, so the
            // fog data is really touched.
            volatile uint8_t fog = s->scene->fog != nullptr ? *reinterpret_cast<const uint8_t*>(s->scene->fog) : 0;
            (void)light, (void)fog;
        }
        report.check(true, "scene_data lights and fog are reachable (no fault reading them)");
        // Either of the two animation lengths is enough; a model with neither must carry
        // kModelNoAnim.
        report.check(s->anim_frames[0] != 0 || s->anim_frames[1] != 0 || (s->draw_flags & kModelNoAnim),
                     "animation lengths measured (or the archive has none)");
    }
    if (report.checkf(m.second >= 0 && load(kSecondSlot, m.second), "model 0x%X loads into slot 0x12", m.second)) {
        std::snprintf(label, sizeof label, "model 0x%X", m.second);
        slot_checks(report, label, kSecondSlot);
    }

    // Taken again because the load into slot 0x12 has raised the totals since the first snapshot.
    before = counters();
    if (report.checkf(m.reload >= 0 && load(kFirstSlot, m.reload), "slot 0x11 reloaded with model 0x%X", m.reload)) {
        slot_checks(report, "reloaded slot 0x11", kFirstSlot);
        const Counters after = counters();
        // Slot 0x11 gives up its old set for the new one: with two sets alive before, converted
        // rises by one and alive is still two. A set that was released but not freed would show in
        // released.
        report.check(after.converted == before.converted + 1 && after.alive == before.alive && after.released == 0,
                     "reload into a slot replaces its set (live sets unchanged, none left dead)");
    }
    // Assigning kModelIdNone empties the slot, so the next load starts from a released slot and
    // not from an occupied one as the reload above did.
    report.check(model_slot_assign(kSecondSlot, kModelIdNone) == 1, "model_empty releases slot 0x12");
    if (report.check(m.first >= 0 && load(kSecondSlot, m.first), "slot 0x12 loads another model after the release"))
        slot_checks(report, "slot 0x12 after release", kSecondSlot);
}

void every_model(SelftestReporter& report) {
    uint32_t tried = 0, passed = 0;
    // Walks the card numbers, not the monster ids, because model_load takes the card number as its
    // model. Every load goes into the same slot and replaces the model before it.
    for (int32_t n = 1; n <= kLastCardNumber; ++n) {
        if (monster_from_card_number(n) > kLastMonster) continue;
        ++tried;
        // A failed load has already been counted in tried, so it makes the final check fail
        // although no line is printed for it.
        if (!load(kEverySlot, n) || !loaded(model_slot(kEverySlot))) continue;
        const ModelSlot* s = model_slot(kEverySlot);
        const ModelTreeStats t = walk(s);
        if (tree_agrees(s, t) && arrays_sound(t)) {
            ++passed;
            continue;
        }
        // Reached only by models that loaded but did not pass; the pairs show the walk's count
        // beside the game's.
        std::printf("[selftest] model 0x%X: %d joints (game %d), %d pobjs (game %d), bad scale %d, outside %d, arrays "
                    "%d/%d\n",
                    n, static_cast<int>(t.joints), static_cast<int>(s->joint_count), static_cast<int>(t.pobjs),
                    static_cast<int>(s->pobj_count), static_cast<int>(t.bad_scales), static_cast<int>(t.outside),
                    static_cast<int>(t.arrays_with_extent), static_cast<int>(t.arrays));
    }
    report.check(passed == tried && tried > kTriedAtLeast,
                 "every model id of MONSTER.MRG through slot 0x13: all load and pass the tree and extent checks");
    const Counters c = counters();
    // Slots 0x11, 0x12 and 0x13 may each hold a set, so fewer than five leaves a little room,
    // while a set leaked on every reload would soon exceed it.
    report.check(c.released == 0 && c.alive < kAliveBound,
                 "the sets alive stay bounded by the slots in use after all the reloads");
    std::printf("[selftest] model sets: %d loaded of %d ids, %d archives converted so far, %d alive, %llu host bytes\n",
                static_cast<int>(passed), static_cast<int>(tried), c.converted, c.alive,
                static_cast<unsigned long long>(c.host_bytes));
}

void scenery(SelftestReporter& report) {
    // The scenery slots get their records before the scene is requested; records that already
    // exist are kept.
    for (int32_t slot = kModelCharacterSlots; slot < kModelSlots; ++slot)
        if (model_slot(slot) == nullptr) model_slot_create(slot);
    report.check(model_load_scene(kArenaScene, 0, 1) == 1, "model_load_scene(BATTLE, 0) queues the scenery archive");
    // The request is only queued until this pump, so the slots must not be examined earlier.
    dvd_pump();
    int32_t checked = 0;
    // The first two loaded slots stand for the whole scene. Empty slots are passed over, since not
    // every scenery slot needs to be filled.
    for (int32_t slot = kModelCharacterSlots; slot < kModelSlots && checked < kSceneryChecked; ++slot) {
        if (!loaded(model_slot(slot))) continue;
        slot_checks(report, "scenery slot", slot);
        ++checked;
    }
    report.check(checked > 0, "at least one scenery slot of BATTLE00 is loaded");

    // Taken while the arena is still loaded, so the difference shows what the change of scene
    // does.
    const Counters before = counters();
    report.check(model_load_scene(kStageScene, 0, 1) == 1,
                 "model_load_scene(LOCAL, 0) queues the next scenery archive");
    dvd_pump();
    const Counters after = counters();
    // The scenes may hold different numbers of sets, so no exact count is asked for: with 10 alive
    // before, up to 30 pass. Released must still be zero, so no replaced set may linger.
    report.check(after.released == 0 && after.converted > before.converted &&
                     after.alive <= before.alive + kSceneryGrowthBound,
                 "the stage replaces the arena's sets (overlapping buffers are freed at the parse)");
}

}  // namespace

int selftest_models() {
    // Without the archive the group is reported as not run and returns 0, so such a disc does not
    // count as a failure.
    if (!selftest_monster_archive_on_disc()) {
        char reason[256];
        std::snprintf(reason, sizeof reason, "the model loading checks need the monster models (%s is not on this disc)",
                      kSelftestMonsterArchive);
        selftest_not_run(reason);
        return 0;
    }
    SelftestReporter report;
    // The single loads come first and leave slots 0x11 and 0x12 occupied, which the bound on live
    // sets in every_model allows for.
    single_loads(report);
    every_model(report);
    scenery(report);
    return report.failures();
}
