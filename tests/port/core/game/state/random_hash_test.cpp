// The game's random generator, the versus state hash and the generators' snapshot.
#include <gtest/gtest.h>

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

TEST(GameRandom, KnownSequenceFromSeedOne) {
    game_srand(1);
    EXPECT_EQ(game_rand(), 16838);
    EXPECT_EQ(game_rand(), 5758);
    EXPECT_EQ(game_rand(), 10113);
    rand_set_seed(1);
    EXPECT_EQ(game_rand(), 16838);
    EXPECT_EQ(rand_get_seed(), 1u * 1103515245u + 12345u);
}

TEST(StateHashTest, FnvValuesAndFieldFeeding) {
    StateHash empty;
    EXPECT_EQ(empty.value, 0xCBF29CE484222325ull);
    StateHash a;
    a.bytes("a", 1);
    EXPECT_EQ(a.value, 0xAF63DC4C8601EC8Cull);
    StateHash as_value;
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
    unit->monster[1].stats.attack ^= 1;
    EXPECT_EQ(vs_state_hash(), first);
    unit->side_team ^= 0x10;
    EXPECT_NE(vs_state_hash(), first);
    unit->side_team ^= 0x10;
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
    vs_random_set(0x12345678u, 0xCAFEF00Du);
    EXPECT_EQ(SBL_Rand(), a);
    EXPECT_EQ(game_rand(), b);
}

TEST(RigidInverse, UndoesRotationAndTranslation) {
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
