// The game's random generator, the versus state hash and the generators' snapshot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

// Pins down the numbers that must come out the same on every machine in a versus game: the draws
// of the random generators, the state hash and the snapshot that reports them together. The hash
// is checked against a second, independent build of its byte stream, so a change of field order,
// width or padding shows up as a different value. The generators and battle records are global, so
// tests seed or fill them first, and the one that fills the battle records empties them again. A
// separate test at the end checks the inverse of a rigid matrix.
TEST(GameRandom, KnownSequenceFromSeedOne) {
    game_srand(1);
    EXPECT_EQ(game_rand(), 16838);
    EXPECT_EQ(game_rand(), 5758);
    EXPECT_EQ(game_rand(), 10113);
    rand_set_seed(1);
    EXPECT_EQ(game_rand(), 16838);
    // One draw moves the seed from 1 to 1103527590; its bits 16 to 30 are the 16838 just returned.
    EXPECT_EQ(rand_get_seed(), 1u * 1103515245u + 12345u);
}

TEST(StateHashTest, FnvValuesAndFieldFeeding) {
    StateHash empty;
    // Nothing fed leaves the FNV-1a 64-bit start value.
    EXPECT_EQ(empty.value, 0xCBF29CE484222325ull);
    StateHash a;
    a.bytes("a", 1);
    EXPECT_EQ(a.value, 0xAF63DC4C8601EC8Cull);
    StateHash as_value;
    // A 16-bit value is fed as four bytes, low byte first, with two zero bytes on top.
    as_value.value16(0x1234);
    StateHash as_bytes;
    const uint8_t four[4] = {0x34, 0x12, 0, 0};
    as_bytes.bytes(four, 4);
    EXPECT_EQ(as_value.value, as_bytes.value);
}

TEST(StateHashTest, EqualStatesHashEqualAndAnyHashedByteChangesIt) {
    save_new_game();
    const uint64_t first = vs_state_hash();
    EXPECT_EQ(vs_state_hash(), first);
    BattleUnit* unit = unit_get(1, 0);
    unit->monster[1].stats.attack ^= 1;
    const uint64_t changed = vs_state_hash();
    EXPECT_NE(changed, first);
    // Flipping the same bit again restores the record, and the hash must return to its first
    // value: it depends on the present state alone, not on earlier calls.
    unit->monster[1].stats.attack ^= 1;
    EXPECT_EQ(vs_state_hash(), first);
    unit->side_team ^= 0x10;
    EXPECT_NE(vs_state_hash(), first);
    unit->side_team ^= 0x10;
}

// The bytes the hash is defined over, written out field by field in their order.
struct ByteRun {
    std::vector<uint8_t> bytes;
    // Copies memory as it lies, so a multi-byte field taken this way keeps the host's byte order,
    // unlike one passed through le.
    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void le(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void value(uint32_t v) { le(v & 0xFFFF, 4); }
    void monster(const BattleUnitMonster& m) {
        // Pointers count only as present or absent, since their addresses differ from one run to
        // the next.
        value(m.def != nullptr);
        value(m.roster != nullptr);
        raw(&m.stats, 26);
        value(m.id);
    }
    uint64_t fnv() const {
        uint64_t h = 0xCBF29CE484222325ull;
        // FNV-1a: xor first, then multiply, modulo 2 to the 64th. A zero byte still changes the
        // hash through the multiplication, so the padding zeros fed below cannot be left out.
        for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
        return h;
    }
};

// Every hashed byte of the records distinct, so that another order gives another hash.
void fill_distinct(void* p, size_t n, uint8_t& next) {
    auto* b = static_cast<uint8_t*>(p);
    // The counter belongs to the caller and runs on from field to field; being a uint8_t, it goes
    // from 255 back to 0.
    for (size_t i = 0; i < n; ++i) b[i] = next++;
}

TEST(StateHashTest, BytesAreFedInTheRecordsOrder) {
    save_new_game();
    uint8_t next = 1;
    BattleUnitMonster entries[2] = {};
    for (int side = 0; side < 2; ++side) {
        BattleSide& s = battle_side(side);
        s = {};
        for (BattleMonster& r : s.mon) {
            fill_distinct(r.timer, sizeof r.timer, next);
            // Four bytes cover item_bonus and the shown_hp after it, two each.
            fill_distinct(&r.item_bonus, 4, next);
            fill_distinct(&r.energy, 5, next);
        }
        fill_distinct(entries[side].stats.aff, 3, next);
        entries[side].id = static_cast<uint16_t>(0x0100 + side);
        // Only slot 1 gets an entry, so the hash meets both the present and the absent case on
        // each side.
        s.mon[1].unit_mon = &entries[side];
        fill_distinct(s.roster_before, sizeof s.roster_before, next);  // not hashed
        fill_distinct(s.model_row, sizeof s.model_row, next);
        fill_distinct(&s.fused_mask, 2, next);
        fill_distinct(&s.fused_unit_mon.stats, sizeof s.fused_unit_mon.stats, next);
        s.fused_unit_mon.id = static_cast<uint16_t>(0x0200 + side);
        // Eight bytes fill score and score_shown together.
        fill_distinct(&s.score, 8, next);
        fill_distinct(&s.marshal_exp_step, 2, next);
        s.flags = static_cast<uint8_t>(0xA0 | side);  // unit side, bits 5 and 7
    }
    BattleState& b = battle_state();
    b = {};
    fill_distinct(b.turn_queue, sizeof b.turn_queue, next);
    fill_distinct(&b.acting, 11 * 4, next);
    fill_distinct(&b.pick, 10, next);
    // Must come after the fill of the ten bytes from pick, which include the phase and would
    // overwrite it.
    b.phase = 3;  // a phase at which the turn queue counts
    b.outcome = next++;
    b.cam_pos = next++;
    b.cam_sub = next++;
    b.cam_b = next++;  // not hashed

    ByteRun run;
    for (int side = 0; side < 2; ++side) {
        const BattleSide& s = battle_side(side);
        for (const BattleMonster& r : s.mon) {
            run.value(r.unit_mon != nullptr);
            if (r.unit_mon != nullptr) run.monster(*r.unit_mon);
            run.raw(r.timer, 32);
            run.le(static_cast<uint16_t>(r.item_bonus), 2);
            run.le(r.shown_hp, 2);
            run.raw(&r.energy, 5);
            run.le(0, 3);
        }
        run.raw(s.model_row, 3);
        run.raw(&s.fused_mask, 2);
        run.le(0, 1);
        run.monster(s.fused_unit_mon);
        run.le(s.score, 4);
        run.le(s.score_shown, 4);
        run.le(s.marshal_exp_step, 2);
        // The flags byte is fed as four separate values. For side 1 it is 0xA1: unit 1, then 1, 0
        // and 1 for bits 5, 6 and 7.
        run.value(side);  // bits 0..4
        run.value(1);     // bit 5
        run.value(0);     // bit 6
        run.value(1);     // bit 7
        run.le(0, 3);
        // The unit number in the flags was set equal to the side, so side 0 is hashed with unit 0
        // and side 1 with unit 1.
        const BattleUnit* unit = unit_get(side, side);
        run.value(unit != nullptr);
        if (unit != nullptr) {
            run.value(unit->marshal_def != nullptr);
            run.value(unit->marshal != nullptr);
            run.raw(&unit->marshal_stats, 6);
            for (const BattleUnitMonster& m : unit->monster) run.monster(m);
            run.raw(&unit->side_team, 1);
        }
    }
    // Marks where the battle state begins in the stream, for the edit made below when the phase
    // changes.
    const size_t battle_start = run.bytes.size();
    run.raw(b.turn_queue, 6);
    run.le(0, 2);
    run.raw(&b.acting, 44);
    run.raw(&b.pick, 10);
    run.raw(&b.outcome, 1);
    run.raw(&b.cam_pos, 1);
    run.raw(&b.cam_sub, 1);
    EXPECT_EQ(vs_state_hash(), run.fnv());
    const uint64_t before = vs_state_hash();
    // Neither field is in the stream, so changing both must leave the hash as it was.
    b.cam_b = 0;
    battle_side(0).roster_before[0].exp ^= 0xFFFF;
    EXPECT_EQ(vs_state_hash(), before);

    // Past phase 5 the turn queue drops out.
    b.phase = 6;
    // Only the six queue bytes go; the two zero bytes after them are still fed.
    run.bytes.erase(run.bytes.begin() + static_cast<std::ptrdiff_t>(battle_start),
                    run.bytes.begin() + static_cast<std::ptrdiff_t>(battle_start) + 6);
    // The phase is the eighth of the ten bytes from pick: past 2 zero bytes, 44 bytes from acting
    // and 7 more, at offset 53 from the start of the battle state.
    run.bytes[battle_start + 2 + 44 + 7] = 6;
    EXPECT_EQ(vs_state_hash(), run.fnv());

    // The sides point at the local entries, and a later hash would read through those pointers, so
    // they must be cleared before the test returns.
    battle_side(0) = {};
    battle_side(1) = {};
    b = {};
}

TEST(StateHashTest, SnapshotReportsTheGeneratorsSet) {
    vs_random_set(0x12345678u, 0xCAFEF00Du);
    VsStateSnapshot snapshot{};
    EXPECT_EQ(vs_state_snapshot(&snapshot), 0xCAFEF00Du);
    EXPECT_EQ(snapshot.sbl_rand_state, 0x12345678u);
    EXPECT_EQ(snapshot.rand_seed, 0xCAFEF00Du);
    EXPECT_EQ(snapshot.hash, vs_state_hash());
    // Equal generator states draw equal numbers.
    const uint32_t a = SBL_Rand();
    const int32_t b = game_rand();
    // The first draws came after the snapshot. Seeding afresh and getting the same numbers shows
    // that taking a snapshot draws nothing from either generator.
    vs_random_set(0x12345678u, 0xCAFEF00Du);
    EXPECT_EQ(SBL_Rand(), a);
    EXPECT_EQ(game_rand(), b);
}

TEST(RigidInverse, UndoesRotationAndTranslation) {
    // A quarter turn about z plus a shift: the point (1, 2, 3) goes to (3, -1, 6). The inverse has
    // the transposed rotation and the shift (2, 5, -3), which takes it back: -1 + 2 = 1, -3 + 5 =
    // 2, 6 - 3 = 3.
    const float m[3][4] = {{0, -1, 0, 5}, {1, 0, 0, -2}, {0, 0, 1, 3}};
    float inv[3][4];
    mtx_invert_rigid(m, inv);
    const float p[3] = {1, 2, 3};
    float q[3], r[3];
    for (int i = 0; i < 3; ++i) q[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
    for (int i = 0; i < 3; ++i) r[i] = inv[i][0] * q[0] + inv[i][1] * q[1] + inv[i][2] * q[2] + inv[i][3];
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(r[i], p[i]);
}

}  // namespace
