// z168 with its three monsters (models 871, 872 and 873) present: frame 0
// pictures each in its third of the screen; the cut-in's panels slide in one
// after another over their bars and slide out apart; frame 27 stands the three
// in a row under the starter's model camera and frame 385 sends them home;
// glows swell at their hands six a tick, filling their pool exactly; the
// triangle's beams run between the monsters' midpoints and widen to 3.06.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "tests/support/core_fx_host_fakes.h"
#include "tests/support/game_rand_pin.h"

// The fake host's hooks keep their plain names, apart from other tests' fakes.
namespace z168_triple_cutin_test {
namespace {

// Only the address matters: from_handle hands it out for every handle, so texture lookups get a
// non-null pointer, and the int behind it is never read here.
const int kFakeTexture = 0;
// Prims told apart by their size, vertices, type, colour and texture bits.
constexpr uint32_t kShapeBits = 0x0088FFFF;
// A tag's low byte is the prim's size in bytes, which prim_add uses as its copy length: 0x48 is
// 72, and the largest here, 0x78, is 120, within the 128 bytes of Queued. Bits outside kShapeBits
// are masked off before comparing, so these constants must have none of them set.
constexpr uint32_t kRectTag = 0x00807148;
constexpr uint32_t kBarTag = 0x00886378;
constexpr uint32_t kFlashTag = 0x00006348;
constexpr uint32_t kGlowTag = 0x00806370;
constexpr uint32_t kFinTag = 0x00086358;
constexpr float kViewZ = -200.0f;  // the camera's view moves the world this far along z

// A queued prim kept as raw bytes, because prims of several types share one list. Tests pick them
// by tag and then copy the bytes into the matching struct. tag() reads the first four bytes, so it
// relies on the tag leading the prim.
struct Queued {
    uint8_t bytes[128];
    int32_t bucket;
    uint32_t tag() const {
        uint32_t t;
        std::memcpy(&t, bytes, sizeof t);
        return t;
    }
};

// One posed draw, joined with the scissor that camera_push had stored when the draw came.
struct Shot {
    uint16_t scissor[4];
    int32_t row;
    float frame;
};

// What the fake hooks answer from and record into. The hooks are plain functions with no context
// argument, so they reach it through g_world. Most records only grow or keep the last value, so a
// test that runs the module twice assigns a fresh World between the runs.
struct World {
    MonsterMask owner = 0;
    float owner_z = -40.0f;
    std::map<int32_t, int32_t> ids;  // row -> model id
    // An absent row was never moved. Tests for that use count(), since operator[] would insert an
    // entry.
    std::map<int32_t, Vec> placed;   // row -> last position set
    std::vector<int32_t> played, set;
    std::map<int32_t, float> seeks;
    std::vector<std::vector<int32_t>> points;  // row, point, joint
    std::vector<int32_t> cameras_started;
    int32_t cameras_released = 0;
    std::vector<Shot> shots;
    // The scissor of the last camera_push; camera_pop leaves it as it is.
    uint16_t pushed[4] = {};
    std::vector<Queued> prims;
    int32_t pointless_row = -1;  // a row whose points give no position
};
// Set in SetUp and null again after TearDown. The hooks use it unchecked, so the module may run
// only between the two.
World* g_world = nullptr;

MonsterMask owner_mask() { return g_world->owner; }
MonsterMask target_mask() { return battle_mask_bit(1, 0); }
// Gives the same point for any mask. Its z tells the module which side the owners stand on: -40
// gives the row one facing and 40 mirrors it.
int mask_position(MonsterMask, Vec* out) {
    *out = {0.0f, 0.0f, g_world->owner_z};
    return 1;
}
void view_mtx(Mtx m) {
    // sizeof(Mtx) is needed here: an array parameter is really a pointer, so sizeof m would clear
    // only a pointer's worth of bytes.
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
    m[2][3] = kViewZ;
}
// An unturned camera keeps quads that face it flat in z, which lets the glow test take a glow's
// depth from a single corner.
int rotation_mtx(Mtx m) {
    std::memset(m, 0, sizeof(Mtx));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
    return 1;
}
uint32_t take(int32_t) { return 7; }
const void* from_handle(uint32_t) { return &kFakeTexture; }
// Copies the header first to learn the length, then that many bytes of the prim. Keeping a copy
// means the tests don't depend on how long the caller's memory lives.
void prim_add(const void* prim, int32_t bucket) {
    Queued q{};
    GfxPrim head;
    std::memcpy(&head, prim, sizeof head);
    std::memcpy(q.bytes, prim, head.tag & 0xFF);
    q.bucket = bucket;
    g_world->prims.push_back(q);
}
int light_set(int32_t, uint16_t, const GXColor*, const SblVec*, const SBL_LightPointDesc*) { return 1; }
int light_slot(int32_t) { return 1; }
void trace_bind(int32_t, int32_t, int) {}
// Four rows a side: side 0 slot 2 is row 2, and side 1 slot 0 is row 4. The owners here are all on
// side 0, so they are rows 0 to 2.
int32_t unit_model(int32_t side, int32_t slot) { return 4 * side + slot; }
// A row with no entry shows model 5, which is none of the three the attack looks for. The count()
// check keeps the lookup from adding rows to the map.
int32_t model_id(int32_t row) { return g_world->ids.count(row) != 0 ? g_world->ids[row] : 5; }
// Row r stands at (100 r, 1, 2); its point p at (10 r + 2 p, 20 + 4 p, -30 - r).
int model_position(int32_t row, Vec* out) {
    *out = {static_cast<float>(100 * row), 1.0f, 2.0f};
    return 1;
}
// Shared by the hook and the expectations, so both use the same numbers: row 1's point 1 is at
// (12, 24, -31).
Vec point_of(int32_t row, int32_t point) {
    return {static_cast<float>(10 * row + 2 * point), static_cast<float>(20 + 4 * point), static_cast<float>(-30 - row)};
}
int point_position(int32_t row, int32_t point, Vec* out) {
    // The failure answer leaves *out unwritten.
    if (row == g_world->pointless_row) return 0;
    *out = point_of(row, point);
    return 1;
}
int set_point(int32_t row, int32_t point, int32_t joint) {
    g_world->points.push_back({row, point, joint});
    return 1;
}
int set_position(int32_t row, const Vec* at) {
    g_world->placed[row] = *at;
    return 1;
}
int anim_play(int32_t row, int32_t n) {
    // Only animation 3 is recorded, in call order; other numbers are accepted without a trace.
    // anim_set does the same for animation 0.
    if (n == 3) g_world->played.push_back(row);
    return 1;
}
int anim_set(int32_t row, int32_t n) {
    if (n == 0) g_world->set.push_back(row);
    return 1;
}
int anim_seek(int32_t row, float frame) {
    g_world->seeks[row] = frame;
    return 1;
}
int camera_start(int32_t row, int32_t, float, float) {
    g_world->cameras_started.push_back(row);
    return 1;
}
int camera_release() {
    g_world->cameras_released += 1;
    return 1;
}
int camera_push(const Vec*, const Vec*, const uint16_t* scissor, const int16_t*) {
    // The length comes from the destination array, as scissor is only a pointer.
    std::memcpy(g_world->pushed, scissor, sizeof g_world->pushed);
    return 1;
}
int camera_pop() { return 1; }
int render_posed(int32_t row, int32_t, float frame, int32_t) {
    Shot s = {{}, row, frame};
    std::memcpy(s.scissor, g_world->pushed, sizeof s.scissor);
    g_world->shots.push_back(s);
    return 1;
}
void copy_and_clear() {}

class Z168TripleCutin : public testing::Test {
protected:
    void SetUp() override {
        host_.owner_mask = owner_mask, host_.target_mask = target_mask, host_.mask_position = mask_position;
        host_.camera_view_mtx = view_mtx, host_.camera_rotation_mtx = rotation_mtx;
        host_.texture_take = take, host_.texture_lookup = take, host_.texture_from_handle = from_handle;
        host_.prim_add = prim_add, host_.trace_point_bind = trace_bind;
        host_.light_set_point = light_set, host_.light_use = light_slot, host_.light_unuse = light_slot;
        host_.light_slot_clear = light_slot;
        host_.mask_pop = test_support::fx_fake_mask_pop, host_.unit_model = unit_model, host_.model_id = model_id;
        host_.model_position = model_position, host_.model_set_position = set_position;
        host_.model_point_position = point_position, host_.model_set_point = set_point;
        host_.model_anim_play = anim_play, host_.model_anim_set = anim_set, host_.model_anim_seek = anim_seek;
        host_.model_camera_start = camera_start, host_.model_camera_release = camera_release;
        host_.camera_push = camera_push, host_.camera_pop = camera_pop;
        host_.model_render_posed = render_posed, host_.screen_copy_and_clear = copy_and_clear;
        // Whatever host was installed before is put back in TearDown, so no later test is left
        // with a pointer into this fixture.
        before_ = fx_host_installed();
        fx_host_install(&host_);
        g_world = &world_;
        // Allocated as uint64_t for eight-byte alignment, and zeroed by make_unique.
        work_ = std::make_unique<uint64_t[]>(kEffectSlotAreaBytes / sizeof(uint64_t));
        // Rows 0, 1 and 2 show models 872, 871 and 873; slot 2 started the attack.
        world_.ids = {{0, 872}, {1, 871}, {2, 873}};
        // The lower half of the mask names the three owners; the upper half, 16 bits up, names the
        // starter, whose camera is used.
        world_.owner = battle_mask_bit(0, 0) | battle_mask_bit(0, 1) | battle_mask_bit(0, 2) |
                       (battle_mask_bit(0, 2) << 16);
    }
    void TearDown() override {
        fx_host_install(before_);
        g_world = nullptr;
    }

    // Argument 0 starts the module and -1 runs a tick. It doesn't touch frame_, so a test that
    // starts again must set frame_ to 0 itself. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    void start() { ASSERT_EQ(z168_main(work_.get(), 0), 0); }
    // Runs frames up to `last`; the answer of that tick, whose prims are kept.
    int32_t run_to(int32_t last) {
        int32_t answer = 0;
        // Carries on from the frame after the last one run: run_to(27) and then run_to(28) runs
        // one tick. For a frame already passed it runs nothing, returns 0 and leaves the prims
        // alone.
        for (; frame_ <= last; ++frame_) {
            world_.prims.clear();
            answer = z168_main(work_.get(), -1);
        }
        return answer;
    }
    // Keeps the queue order, which the tests rely on when they match prims to expectations by
    // index.
    std::vector<Queued> with_tag(uint32_t tag) const {
        std::vector<Queued> out;
        for (const Queued& q : world_.prims)
            if ((q.tag() & kShapeBits) == tag) out.push_back(q);
        return out;
    }

    FxHost host_ = {};
    const FxHost* before_ = nullptr;
    World world_;
    std::unique_ptr<uint64_t[]> work_;
    // The next frame to run, not the last one run.
    int32_t frame_ = 0;
};

TEST_F(Z168TripleCutin, PicturesEachModelInItsThirdAndBindsTheirHands) {
    start();
    // The hands are bound by the start itself, before any tick: two points for each monster, at
    // joints 61 and 87.
    EXPECT_EQ(world_.points, (std::vector<std::vector<int32_t>>{
                                 {0, 0, 61}, {0, 1, 87}, {1, 0, 61}, {1, 1, 87}, {2, 0, 61}, {2, 1, 87}}));
    run_to(0);
    ASSERT_EQ(world_.shots.size(), 3u);
    // 872 on the left, 871 in the middle, 873 on the right.
    const uint16_t lefts[3] = {0, 213, 426};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(world_.shots[i].row, i);
        EXPECT_EQ(world_.shots[i].scissor[0], lefts[i]) << i;
    }
    EXPECT_FLOAT_EQ(world_.shots[0].frame, 22.2f);
}

TEST_F(Z168TripleCutin, StandsTheThreeInARowUnderTheStartersCameraAndSendsThemHome) {
    struct Case {
        float owner_z;  // the owners' side
        float facing;
    } cases[] = {{-40.0f, 1.0f}, {40.0f, -1.0f}};
    for (const Case& c : cases) {
        // Assigning in place keeps g_world valid, as it points at this same object.
        world_ = World{};
        world_.ids = {{0, 872}, {1, 871}, {2, 873}};
        world_.owner = battle_mask_bit(0, 0) | battle_mask_bit(0, 1) | battle_mask_bit(0, 2) |
                       (battle_mask_bit(0, 2) << 16);
        world_.owner_z = c.owner_z;
        frame_ = 0;
        start();
        run_to(27);
        EXPECT_FLOAT_EQ(world_.placed[1].x, 0.0f);  // 871 in the middle
        // With the owners at z -40, 872 stands at x -32 and 873 at x 32, both signs turning over
        // when the owners are at 40.
        EXPECT_FLOAT_EQ(world_.placed[0].x, -32.0f * c.facing);
        EXPECT_FLOAT_EQ(world_.placed[2].x, 32.0f * c.facing);
        EXPECT_FLOAT_EQ(world_.placed[2].z, -50.0f * c.facing);
        // The order follows the models, 871, 872, 873, and not the rows, which is why row 1 comes
        // first.
        EXPECT_EQ(world_.played, (std::vector<int32_t>{1, 0, 2}));
        EXPECT_EQ(world_.cameras_started, std::vector<int32_t>{2});

        EXPECT_EQ(run_to(384), 3);  // the hit window's last frame
        EXPECT_EQ(run_to(385), 0);
        for (int32_t row = 0; row < 3; ++row) {
            // Home is what model_position answers, 100 times the row, so a row sent to another's
            // place would show.
            EXPECT_FLOAT_EQ(world_.placed[row].x, static_cast<float>(100 * row)) << row;
            // Checked before the read below: operator[] on a missing row would insert 0, which
            // passes as an even frame in range.
            ASSERT_EQ(world_.seeks.count(row), 1u) << row;
            const float f = world_.seeks[row];
            // The exact frame is left open; it has to be an even one from 0 to 62.
            EXPECT_TRUE(f >= 0.0f && f <= 62.0f && std::fmod(f, 2.0f) == 0.0f) << f;
        }
        EXPECT_EQ(world_.set, (std::vector<int32_t>{1, 0, 2}));
        EXPECT_EQ(world_.cameras_released, 1);
    }
}

TEST_F(Z168TripleCutin, AMonsterOfAnotherModelIsNeitherPicturedMovedNorGlowing) {
    world_.ids = {{1, 871}, {2, 873}};  // row 0 shows model 5
    world_.owner = battle_mask_bit(0, 0) | battle_mask_bit(0, 1) | battle_mask_bit(0, 2);
    start();
    EXPECT_EQ(world_.points.size(), 4u);
    run_to(28);
    EXPECT_EQ(world_.shots.size(), 2u);
    EXPECT_EQ(world_.placed.count(0), 0u);
    EXPECT_TRUE(world_.cameras_started.empty()) << "the owner mask's upper half is empty";
    // Two hands for each of the two monsters left, on the first tick that has glows.
    EXPECT_EQ(with_tag(kGlowTag).size(), 4u);
    run_to(385);
    EXPECT_EQ(world_.placed.count(0), 0u);
    EXPECT_EQ(world_.seeks.count(0), 0u);
}

// A screen rectangle of the cut-in: its x, top, alpha and bucket.
struct Rect {
    float x0, y0;
    int alpha;
    int32_t bucket;
};

TEST_F(Z168TripleCutin, PanelsSlideInOneAfterAnotherOverTheirBarsAndSlideOutApart) {
    const float pi = 3.1415927f;
    // The slide-in's remaining share, k ticks in: s(0) is 1, a full 213 to the left, and s(7) is
    // about 0.019, some 4 units short. Panel A thus starts at x -533, is near -324.1 on frame 11
    // and rests at -320 from frame 12.
    auto s = [&](int k) { return static_cast<float>(std::cos((k * 11.25f + 90.0f) * pi / 180.0f)) + 1.0f; };
    // The slide-out eight ticks in: cos 225 degrees plus 1 is about 0.293, or 140.6 of the 480
    // units. The outer panels' tops are then near -380.6 and the middle one's near -99.4, as it
    // moves the other way.
    const float t40 = static_cast<float>(std::cos((8 * 5.625f + 180.0f) * pi / 180.0f)) + 1.0f;
    struct Case {
        int32_t frame;
        std::vector<Rect> panels;
        int bar_alpha;  // -1: no bars
        // The flash drops 8 a frame: 128 on frame 28 less 12 times 8 is 32 on frame 40.
        int flash_alpha;  // -1: no flash
    } cases[] = {
        {3, {}, 96, -1},
        {4, {{-213.0f * s(0) - 320.0f, -240.0f, 0, 0}}, 128, -1},
        {11, {{-213.0f * s(7) - 320.0f, -240.0f, 112, 0}}, 128, -1},
        {12, {{-320.0f, -240.0f, 128, 0}, {-320.0f, -240.0f, 0, 2}}, 128, -1},
        {20, {{-320.0f, -240.0f, 128, 0}, {-106.5f, -240.0f, 128, 2}, {-213.0f + 96.0f, -240.0f, 0, 4}}, 128, -1},
        // Panel C's slide ends ten short of where it rests.
        {27, {{-320.0f, -240.0f, 128, 0}, {-106.5f, -240.0f, 128, 2}, {-213.0f * s(7) + 96.0f, -240.0f, 112, 4}}, 128,
         -1},
        {28, {{-320.0f, -240.0f, 128, 0}, {-106.5f, -240.0f, 128, 2}, {106.0f, -240.0f, 128, 4}}, 128, 128},
        {40,
         {{-320.0f, -480.0f * t40 - 240.0f, 64, 0},
          {-106.5f, 480.0f * t40 - 240.0f, 64, 2},
          {106.0f, -480.0f * t40 - 240.0f, 64, 4}},
         64,
         32},
        {48, {{-320.0f, -720.0f, 0, 0}, {-106.5f, 240.0f, 0, 2}, {106.0f, -720.0f, 0, 4}}, 0, -1},
        {49, {}, -1, -1},
    };
    start();
    for (const Case& c : cases) {
        // The cases must stay in rising frame order, since run_to can't go back.
        run_to(c.frame);
        const std::vector<Queued> rects = with_tag(kRectTag);
        ASSERT_EQ(rects.size(), c.panels.size()) << "frame " << c.frame;
        for (size_t i = 0; i < rects.size(); ++i) {
            GfxRectTex r;
            std::memcpy(&r, rects[i].bytes, sizeof r);
            EXPECT_NEAR(r.x0, c.panels[i].x0, 1e-3f) << "frame " << c.frame << " panel " << i;
            EXPECT_NEAR(r.y0, c.panels[i].y0, 1e-3f) << "frame " << c.frame << " panel " << i;
            // A fixed height shows that the panels move without being stretched.
            EXPECT_NEAR(r.y1 - r.y0, 480.0f, 1e-3f);
            EXPECT_EQ(static_cast<int>(r.colour >> 24), c.panels[i].alpha) << "frame " << c.frame << " panel " << i;
            EXPECT_EQ(rects[i].bucket, c.panels[i].bucket) << "frame " << c.frame << " panel " << i;
        }
        const std::vector<Queued> bars = with_tag(kBarTag);
        if (c.bar_alpha < 0) {
            EXPECT_TRUE(bars.empty()) << "frame " << c.frame;
        } else {
            // Behind their panels: buckets 1, 3, 5, tinted green, blue and red on the left.
            ASSERT_EQ(bars.size(), 3u) << "frame " << c.frame;
            const FxRgba tints[3] = {{0x20, 0x80, 0x20, 0}, {0x20, 0x20, 0x80, 0}, {0x80, 0x20, 0x20, 0}};
            for (int32_t i = 0; i < 3; ++i) {
                FxQuadTexColours q;
                std::memcpy(&q, bars[i].bytes, sizeof q);
                EXPECT_EQ(bars[i].bucket, 2 * i + 1);
                // Green and blue are enough to tell the three tints apart, so red is not compared.
                EXPECT_EQ(q.v[0].colour.g, tints[i].g) << i;
                EXPECT_EQ(q.v[0].colour.b, tints[i].b) << i;
                EXPECT_EQ(q.v[1].colour.g, 0x80) << i;
                for (const auto& v : q.v) EXPECT_EQ(v.colour.a, c.bar_alpha) << "frame " << c.frame;
            }
        }
        const std::vector<Queued> flashes = with_tag(kFlashTag);
        if (c.flash_alpha < 0) {
            EXPECT_TRUE(flashes.empty()) << "frame " << c.frame;
        } else {
            ASSERT_EQ(flashes.size(), 1u) << "frame " << c.frame;
            // The alpha is read straight from the bytes, as the fourth byte of the colour at
            // offset 16.
            EXPECT_EQ(flashes[0].bytes[16 + 3], c.flash_alpha) << "frame " << c.frame;
            EXPECT_EQ(flashes[0].bucket, 0);
        }
    }
}

TEST_F(Z168TripleCutin, GlowsSwellAtTheHandsSixATickAndFillTheirPoolExactly) {
    start();
    run_to(27);
    EXPECT_TRUE(with_tag(kGlowTag).empty());
    std::vector<size_t> counts;
    for (int32_t f = 28; f <= 40; ++f) {
        run_to(f);
        counts.push_back(with_tag(kGlowTag).size());
    }
    // Six glows a tick, one for each of two hands on three monsters, each drawn for ten ticks. The
    // count therefore levels off at 60 on frame 37, when as many end as begin.
    EXPECT_EQ(counts, (std::vector<size_t>{6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 60, 60, 60}));
    // Each glow lies within six of one of the monsters' points, on even steps.
    for (const Queued& q : with_tag(kGlowTag)) {
        GfxQuadTex g;
        std::memcpy(&g, q.bytes, sizeof g);
        // The centre is taken back out of the corners: x halfway along one edge, y halfway along
        // the next, and z with the camera's shift removed to return to world space.
        const Vec c = {(g.corners[0].x + g.corners[1].x) / 2.0f, (g.corners[1].y + g.corners[2].y) / 2.0f,
                       g.corners[0].z - kViewZ};
        bool near_a_point = false;
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t p = 0; p < 2; ++p) {
                const Vec at = point_of(row, p);
                const float d[3] = {c.x - at.x, c.y - at.y, c.z - at.z};
                bool fits = true;
                // Offsets may be -6, -4, -2, 0, 2 or 4 on each axis. The small addition keeps
                // rounding from failing a good value: 3.9995 alone leaves 1.9995 after fmod, but
                // 4.0005 leaves 0.0005.
                for (float v : d) fits = fits && v >= -6.0f && v <= 4.0f && std::fmod(std::fabs(v) + 1e-3f, 2.0f) < 2e-3f;
                near_a_point = near_a_point || fits;
            }
        }
        EXPECT_TRUE(near_a_point) << c.x << " " << c.y << " " << c.z;
    }
    run_to(374);  // the last tick that adds glows
    EXPECT_EQ(with_tag(kGlowTag).size(), 60u);
    // Glows added on frame 374 are drawn for the tenth and last time on 383, so just that tick's
    // six remain.
    run_to(383);  // the last glows end
    EXPECT_EQ(with_tag(kGlowTag).size(), 6u);
    run_to(384);
    EXPECT_TRUE(with_tag(kGlowTag).empty());
}

// A monster whose points give no position shows no glows, and the game's
// random sequence runs on as if it had them: each glow's three draws are made.
TEST_F(Z168TripleCutin, AGlowAtAPointWithNoPositionIsDroppedAfterItsDraws) {
    struct Case {
        int32_t pointless_row;
        size_t glows;
    };
    std::vector<uint32_t> draws;
    for (const Case& c : {Case{-1, 6}, Case{1, 4}}) {
        // Both cases must begin from the same zeroed work area, or their draw counts could not be
        // compared.
        std::memset(work_.get(), 0, kEffectSlotAreaBytes);
        world_.pointless_row = -1;
        frame_ = 0;
        start();
        run_to(27);
        // The points fail only from frame 28, so both cases run alike up to there and the counted
        // tick is the only one that differs.
        world_.pointless_row = c.pointless_row;
        draws.push_back(test_support::game_rand_draws_of([&] { run_to(28); }));
        EXPECT_EQ(with_tag(kGlowTag).size(), c.glows) << c.pointless_row;
    }
    EXPECT_EQ(draws[1], draws[0]);
    // Six glows with three draws each make 18. It is a lower bound, so other draws in the same
    // tick are allowed.
    EXPECT_GE(draws[0], 18u);  // three a glow
}

// The three beams' fins, told from the halos' band quads and the zigzags by their axis colours.
std::vector<FxQuadColours> beam_fins(const std::vector<Queued>& fins) {
    const uint32_t axes[3] = {0x40503080, 0x40206060, 0x40805050};
    std::vector<FxQuadColours> out;
    for (const Queued& q : fins) {
        FxQuadColours f;
        std::memcpy(&f, q.bytes, sizeof f);
        uint32_t axis;
        std::memcpy(&axis, &f.v[0].colour, sizeof axis);
        // Matching on the first vertex's colour keeps the queue order, so the first fin returned
        // belongs to the first beam queued.
        if (axis == axes[0] || axis == axes[1] || axis == axes[2]) out.push_back(f);
    }
    return out;
}

TEST_F(Z168TripleCutin, BeamsRunBetweenTheMonstersMidpointsAndWidenTo306) {
    start();
    run_to(138);
    EXPECT_TRUE(beam_fins(with_tag(kFinTag)).empty());
    run_to(139);
    std::vector<FxQuadColours> fins = beam_fins(with_tag(kFinTag));
    // Four fins for each of the three beams.
    ASSERT_EQ(fins.size(), 12u);
    // The first beam runs from 871's midpoint (row 1) to 872's (row 0).
    const Vec a0 = point_of(1, 0), a1 = point_of(1, 1), b0 = point_of(0, 0), b1 = point_of(0, 1);
    // Row 1's points (10, 20, -31) and (12, 24, -31) give the midpoint (11, 22, -31); row 0's give
    // (1, 22, -30).
    EXPECT_NEAR(fins[0].v[0].x, (a0.x + a1.x) / 2.0f, 1e-4f);
    EXPECT_NEAR(fins[0].v[0].y, (a0.y + a1.y) / 2.0f, 1e-4f);
    EXPECT_NEAR(fins[0].v[1].x, (b0.x + b1.x) / 2.0f, 1e-4f);
    EXPECT_NEAR(fins[0].v[1].z - kViewZ, (b0.z + b1.z) / 2.0f, 1e-4f);
    // Vertices 0 and 1 lie on the beam's axis, so the distance from 1 to 2 is how far the fin
    // reaches out from it.
    auto width = [](const FxQuadColours& f) {
        const float d[3] = {f.v[2].x - f.v[1].x, f.v[2].y - f.v[1].y, f.v[2].z - f.v[1].z};
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    EXPECT_NEAR(width(fins[0]), 0.0f, 1e-4f) << "no width on its first tick";
    run_to(156);
    fins = beam_fins(with_tag(kFinTag));
    ASSERT_EQ(fins.size(), 12u);
    for (const FxQuadColours& f : fins) EXPECT_NEAR(width(f), 3.06f, 1e-3f);
    // Frames 139 to 384, both included, make the 246 ticks.
    run_to(384);  // the beams live 246 ticks, unfaded to their last
    fins = beam_fins(with_tag(kFinTag));
    ASSERT_EQ(fins.size(), 12u);
    EXPECT_NEAR(width(fins[0]), 3.06f, 1e-3f);
    run_to(385);
    EXPECT_TRUE(beam_fins(with_tag(kFinTag)).empty());
}

}  // namespace
}  // namespace z168_triple_cutin_test
