// The timeline frame: the command test, the start's steps in their order, the
// frame step, the point light's life, and the pools' spawn rule.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "tests/support/fx_timeline_host.h"
#include "tests/support/game_rand_pin.h"

namespace {

using test_support::TimelineHostState;

// The record is laid out inside this many bytes, and the buffer below is 64 bytes longer, so a
// write past the end lands in bytes the test can inspect.
constexpr uint32_t kWorkSize = 1024;
constexpr int32_t kTextures[3] = {43, 38, 45};
constexpr FxPointBind kPoints[2] = {{0, 38}, {1, 39}};
constexpr FxTimelineDesc kDesc = {kWorkSize, kTextures, 3, kPoints, 2};
constexpr FxRgba kWhite = {0xFF, 0xFF, 0xFF, 0x80};

class FxTimeline : public testing::Test {
protected:
    void SetUp() override {
        state = &test_support::timeline_host_install();
        // Nonzero filler shows which bytes the start really writes: a byte it forgot to clear
        // would still read 0xCD, and so must the first byte past the record.
        std::memset(work, 0xCD, sizeof work);
    }
    void TearDown() override { test_support::timeline_host_remove(); }

    // The light's lines of each tick, one string per tick.
    std::vector<std::string> run_light(FxPointLight* light, int ticks, FxLightEnd end = FxLightEnd::rest_at_one) {
        // The host's log is emptied before each update, so an entry holds the calls of one tick
        // alone, in call order and joined by "; ". An empty entry means that tick logged nothing.
        std::vector<std::string> out;
        for (int t = 0; t < ticks; ++t) {
            state->lines.clear();
            fx_point_light_update(light, end);
            std::string joined;
            for (const std::string& l : state->lines) joined += (joined.empty() ? "" : "; ") + l;
            out.push_back(joined);
        }
        return out;
    }

    TimelineHostState* state = nullptr;
    alignas(8) uint8_t work[kWorkSize + 64];
};

TEST_F(FxTimeline, TheCommandTest) {
    struct Case {
        int32_t cmd;
        FxTimelineCmd what;
    };
    // Only -2 and -3 finish. The other negatives tick, even INT_MIN, and zero or more starts, so a
    // plain sign test would not be enough.
    const Case cases[] = {{-2, FxTimelineCmd::finish}, {-3, FxTimelineCmd::finish}, {-1, FxTimelineCmd::tick},
                          {-4, FxTimelineCmd::tick},   {INT_MIN, FxTimelineCmd::tick}, {0, FxTimelineCmd::start},
                          {7, FxTimelineCmd::start},   {INT_MAX, FxTimelineCmd::start}};
    for (const Case& c : cases) EXPECT_EQ(fx_timeline_command(c.cmd), c.what) << c.cmd;
}

TEST_F(FxTimeline, TheStartClearsTheRecordAndFillsItInOrder) {
    const uint32_t seed = 1234;
    const test_support::GameRandPin own(seed);
    const uint32_t sbl_state = *SBL_RandStatePtr();
    fx_timeline_start(work, kDesc);

    const auto* head = reinterpret_cast<const FxTimelineHead*>(work);
    EXPECT_EQ(head->frame, 0);
    EXPECT_EQ(head->owner, test_support::kTimelineHostOwner);
    EXPECT_EQ(head->target, test_support::kTimelineHostTarget);
    EXPECT_EQ(head->facing, 1.0f);  // the owner stands at z -0.5
    // The fake host's handle is 0x1000 plus the texture number, so these values also prove that
    // the handles keep the order of kTextures.
    const uint32_t* handles = fx_timeline_textures(work);
    EXPECT_EQ(handles[0], 0x1000u + 43);
    EXPECT_EQ(handles[2], 0x1000u + 45);
    // Past the handles and up to the light, nothing of the bytes before survives.
    const uint8_t* light = reinterpret_cast<uint8_t*>(fx_timeline_light(work, kWorkSize));
    // The range takes in the light record itself, so a light that has not been armed starts with
    // life 0.
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(handles + 3); p < light + sizeof(FxPointLight); ++p)
        ASSERT_EQ(*p, 0) << (p - work);
    // The random bytes are the first 256 draws of the game's `rand`, which the
    // battle rules' generator never sees, and nothing past the record changed.
    EXPECT_EQ(*SBL_RandStatePtr(), sbl_state);
    const uint32_t after = rand_get_seed();
    const uint8_t* random = fx_timeline_random(work, kWorkSize);
    {
        const test_support::GameRandPin replay(seed);
        // Each byte keeps bits 4 to 11 of its draw: a draw of 0x1234 shifts to 0x123 and is stored
        // as 0x23.
        for (uint32_t i = 0; i < kFxRandomBytes; ++i) ASSERT_EQ(random[i], static_cast<uint8_t>(game_rand() >> 4)) << i;
        // Equal seeds after the replay show that the start drew exactly kFxRandomBytes times; one
        // extra draw would shift every later user of the generator.
        EXPECT_EQ(rand_get_seed(), after);
    }
    // The random bytes close the record, ending exactly at kWorkSize, so the next byte is the
    // first of the filler.
    EXPECT_EQ(random + kFxRandomBytes, work + kWorkSize);
    EXPECT_EQ(work[kWorkSize], 0xCD);
    EXPECT_EQ(state->lines, (std::vector<std::string>{"bind 0 38", "bind 1 39"}));

    // A second start begins again at frame 0 with fresh random bytes.
    fx_timeline_frame(reinterpret_cast<FxTimelineHead*>(work));
    // This has to be a copy, because `random` points into the record and the second start
    // overwrites it. The generator is not wound back in between, so the new bytes differ.
    std::vector<uint8_t> first(random, random + kFxRandomBytes);
    fx_timeline_start(work, kDesc);
    EXPECT_EQ(head->frame, 0);
    EXPECT_NE(std::vector<uint8_t>(random, random + kFxRandomBytes), first);
}

TEST_F(FxTimeline, AHeadWithAnArenaWordKeepsItBeforeTheTextures) {
    FxTimelineDesc desc = kDesc;
    desc.arena_in_head = true;
    fx_timeline_start(work, desc);
    EXPECT_EQ(*fx_timeline_arena(work), 2u);  // the host's arena
    // fx_timeline_textures takes no descriptor and returns the same slot with or without an arena
    // word, so with one the caller must step over it to reach the first handle.
    const uint32_t* handles = fx_timeline_textures(work) + 1;
    EXPECT_EQ(handles[0], 0x1000u + 43);
    EXPECT_EQ(handles[2], 0x1000u + 45);
    EXPECT_EQ(handles[3], 0u);
}

TEST_F(FxTimeline, TheFacingSignFollowsTheOwnersSide) {
    struct Case {
        float z;
        bool empty;
        float facing;
    };
    // Zero counts as the positive side and gives -1; NaN gives 1. In the last case z is -9, which
    // would give 1 if it were read, so -1 shows that an empty mask falls back to the origin.
    const Case cases[] = {{0.0f, false, -1.0f}, {-0.5f, false, 1.0f}, {3.0f, false, -1.0f},
                          {NAN, false, 1.0f},   {-9.0f, true, -1.0f}};  // nobody stands at the origin
    for (const Case& c : cases) {
        state->owner_position = {1.0f, 0.0f, c.z};
        state->empty_masks = c.empty;
        fx_timeline_start(work, kDesc);
        EXPECT_EQ(reinterpret_cast<FxTimelineHead*>(work)->facing, c.facing) << c.z;
    }
}

TEST_F(FxTimeline, AFrameStepHandsOutTheFrameAndRaisesTheCounter) {
    FxTimelineHead head{};
    EXPECT_EQ(fx_timeline_frame(&head), 0);
    EXPECT_EQ(fx_timeline_frame(&head), 1);
    EXPECT_EQ(head.frame, 2);
}

TEST_F(FxTimeline, ALightWaitsShinesFadesAndGoesOut) {
    FxPointLight light;
    // Life 10 and delay 2: two silent ticks, then life drops before the light is set, so the first
    // lit tick is at life 9 and the twelfth update reaches 0. The fade scales red, green and blue
    // but leaves alpha at 0x80. It begins at 7, since the same formula at 8 would give 0xF8
    // instead of the full 0xFF.
    fx_point_light_arm(&light, 10, 2, 0, kWhite, 3.5f, {1.0f, 2.0f, 3.0f});
    // The arming tick runs its own update; the light is first set two ticks later.
    const std::vector<std::string> ticks = run_light(&light, 12);
    const std::string on = "; use 3";
    const char* place = " 1.0 2.0 3.0 0.99 3.5 2";
    const std::vector<std::string> expected = {
        "", "",
        std::string("light 3 4 ffffff80") + place + on,  // life 9
        std::string("light 3 4 ffffff80") + place + on,  // 8
        std::string("light 3 4 d9d9d980") + place + on,  // 7: (0xFF >> 3) * 7
        std::string("light 3 4 bababa80") + place + on,
        std::string("light 3 4 9b9b9b80") + place + on,
        std::string("light 3 4 7c7c7c80") + place + on,
        std::string("light 3 4 5d5d5d80") + place + on,
        std::string("light 3 4 3e3e3e80") + place + on,  // 2
        "clear 3; unuse 3",                              // 1
        ""};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(light.life, 0);
}

TEST_F(FxTimeline, ALightThatEndsBlackGoesOutAtOneAndIsSetBlackOnceAtZero) {
    FxPointLight light;
    fx_point_light_arm(&light, 10, 0, 0, kWhite, 3.5f, {1.0f, 2.0f, 3.0f});
    const std::vector<std::string> ticks = run_light(&light, 12, FxLightEnd::black_at_zero);
    const char* place = " 1.0 2.0 3.0 0.99 3.5 2; use 3";
    // rfind with position 0 can match only at the start of the string, so a result of 0 means
    // "begins with". With no delay, tick t has life 9 - t, and these eight ticks cover lives 9 to
    // 2.
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ticks[t].rfind("light 3 4 ", 0), 0u) << "life " << 9 - t;
    EXPECT_EQ(ticks[7], std::string("light 3 4 3e3e3e80") + place);  // life 2: (0xFF >> 3) * 2
    EXPECT_EQ(ticks[8], "clear 3; unuse 3");                          // life 1
    EXPECT_EQ(ticks[9], std::string("light 3 4 00000080") + place);   // life 0: black, used once more
    EXPECT_EQ(ticks[10], "");
    EXPECT_EQ(ticks[11], "");
}

TEST_F(FxTimeline, ABlinkingLightThatEndsBlackIsLitOnlyOnEvenLivesAboveOne) {
    FxPointLight light;
    fx_point_light_arm(&light, 10, 0, kFxLightBlink, kWhite, 3.5f, {});
    const std::vector<std::string> ticks = run_light(&light, 10, FxLightEnd::black_at_zero);
    for (size_t t = 0; t < ticks.size(); ++t) {
        const int life = 9 - static_cast<int>(t);
        // Life 0 has to be tested first: it is even, yet it expects the black light rather than a
        // lit one. The lit lives are 8, 6, 4 and 2.
        const char* expected = life == 0 ? "light 3 4 00000080" : (life == 1 || (life & 1) ? "clear 3" : "light 3 4");
        EXPECT_EQ(ticks[t].rfind(expected, 0), 0u) << life << ": " << ticks[t];
    }
}

TEST_F(FxTimeline, ABlinkingLightIsOffOnOddLives) {
    FxPointLight light;
    fx_point_light_arm(&light, 10, 0, kFxLightBlink, kWhite, 3.5f, {});
    // Nine updates end at life 1, where this kind of light goes out for good. On odd lives before
    // that it is cleared and released, yet its life keeps falling and the next even life sets it
    // again.
    const std::vector<std::string> ticks = run_light(&light, 9);
    for (size_t t = 0; t < ticks.size(); ++t) {
        const int life = 9 - static_cast<int>(t);
        const bool off = life <= 1 || (life & 1);
        EXPECT_EQ(ticks[t].rfind(off ? "clear 3; unuse 3" : "light 3", 0), 0u) << life << ": " << ticks[t];
    }
}

TEST_F(FxTimeline, AFollowingLightReReadsItsPointAndKeepsTheLastOnAMiss) {
    state->known_points = 4;
    FxPointLight light;
    fx_point_light_arm(&light, 20, 0, kFxLightFollow, kWhite, 3.0f, {7.0f, 7.0f, 7.0f});
    // Arming takes no mask or point, so a following light needs both filled in before its first
    // update. The armed position of 7 is then replaced by that of point 3.
    light.mask = test_support::kTimelineHostOwner;
    light.point = 3;
    run_light(&light, 1);
    EXPECT_EQ(light.position.x, 3.0f);
    EXPECT_EQ(light.position.z, -100.0f);
    light.point = 9;
    const std::vector<std::string> ticks = run_light(&light, 1);
    EXPECT_EQ(light.position.x, 3.0f);
    // A miss is logged but does not put the light out: it is set again at the place found for
    // point 3, not at the armed one. Life is 18 here, so the colour is still full.
    EXPECT_EQ(ticks[0].rfind("miss 9; light 3 4 ffffff80 3.0 10.0 -100.0", 0), 0u) << ticks[0];
}

TEST_F(FxTimeline, AFullPoolSkipsTheSpawnUntilARecordIsFree) {
    // The pool asks no more of a record than a `life` field, where 0 means free. The first free
    // record is handed out, and it counts as taken once its life is nonzero, which is why the test
    // sets it to 5.
    struct Rec {
        uint8_t life;
    } pool[3] = {{1}, {0}, {2}};
    EXPECT_EQ(fx_pool_take(pool, 3), &pool[1]);
    pool[1].life = 5;
    EXPECT_EQ(fx_pool_take(pool, 3), nullptr);
    pool[2].life = 0;
    EXPECT_EQ(fx_pool_take(pool, 3), &pool[2]);
}

}  // namespace

namespace {

// One bad component rejects the whole position, and the caller's vector keeps what it held. So p
// must be given a usable value before the call.
TEST_F(FxTimeline, APositionThatIsNotFiniteCountsAsNone) {
    Vec p = {1.0f, 2.0f, 3.0f};
    state->owner_position = {NAN, 0.0f, 5.0f};
    fx_mask_center(test_support::kTimelineHostOwner, &p);
    EXPECT_EQ(p.x, 1.0f);
    state->owner_position = {4.0f, INFINITY, 5.0f};
    fx_mask_position(test_support::kTimelineHostOwner, &p);
    EXPECT_EQ(p.y, 2.0f);
    state->owner_position = {4.0f, 6.0f, 5.0f};
    fx_mask_center(test_support::kTimelineHostOwner, &p);
    EXPECT_EQ(p.z, 5.0f);
}

// Lives and ages on which the two orders of the ease angle part in the last
// bit; both columns worked out apart in single precision, pi = 3.1415927.
TEST(FxEaseAngles, EachOrderGivesItsOwnLastBit) {
    struct Case {
        int32_t life, age;
        float degrees_of_life, pi_age_over_life;
    };
    // The hex literals give exact floats, and the two columns lie one last-place step apart.
    // EXPECT_FLOAT_EQ allows four such steps and would accept either order, hence the EXPECT_EQ
    // below. The first row is 5/7 of pi, about 2.244.
    const Case cases[] = {
        {7, 5, 0x1.1f3b38p+1f, 0x1.1f3b3ap+1f},   {11, 1, 0x1.247426p-2f, 0x1.247428p-2f},
        {17, 2, 0x1.7a7834p-2f, 0x1.7a7832p-2f},  {24, 13, 0x1.b3a25cp+0f, 0x1.b3a25ap+0f},
        {28, 5, 0x1.1f3b38p-1f, 0x1.1f3b3ap-1f},  {160, 100, 0x1.f6a7a2p+0f, 0x1.f6a7a4p+0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fx_ease_angle(c.age, c.life, FxEaseAngle::degrees_of_life), c.degrees_of_life) << c.life << " " << c.age;
        EXPECT_EQ(fx_ease_angle(c.age, c.life, FxEaseAngle::pi_age_over_life), c.pi_age_over_life) << c.life << " " << c.age;
    }
    // A life of 0 gives angle 0 in both orders, where a plain division by it would give infinity.
    EXPECT_EQ(fx_ease_angle(3, 0, FxEaseAngle::degrees_of_life), 0.0f);
    EXPECT_EQ(fx_ease_angle(3, 0, FxEaseAngle::pi_age_over_life), 0.0f);
}

}  // namespace
