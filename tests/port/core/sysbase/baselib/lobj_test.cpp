/*
 * Checks how light objects live in the current list, how SBL_LObjSetupAll activates them and hands
 * out ids, and which GX calls loading them makes. A typical test puts lights on the list, runs the
 * setup, then reads ids and masks or the text lines an SblGxLog collected while it was in scope.
 * The current list, the default class and the view hooks outlive a single test, so the fixture
 * empties the list around each test and the tests that change the other two put them back. Further
 * tests load lights from descriptions, play animation tracks on them and count live objects to
 * show who holds a reference. The last one draws a joint and watches it aim a specular light.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/lobj.h"
#include "game/sbl/mtx.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"
#include "tests/support/sbl_model_fixture.h"

namespace {

// Starts each test on fresh memory with an empty current list. A null argument to
// SBL_LObjRemoveChainFromCurrent takes out the whole list, which also drops the references that
// kept the test's lights alive.
class SblLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        SBL_LObjRemoveChainFromCurrent(nullptr);
    }
    void TearDown() override { SBL_LObjRemoveChainFromCurrent(nullptr); }
    // Makes a light of the given kind at (0, 10, 0), a spot also aiming at the origin, and puts it
    // on the current list. The low two bits of flags are the kind, so an ambient light gets no
    // position. The returned pointer is borrowed: it is good only while the list holds the light.
    static SBL_LObj* light(uint16_t flags) {
        SBL_LObj* l = SBL_LObjNew();
        l->flags = flags;
        l->color = {200, 100, 50, 255};
        const Vec p = {0, 10, 0}, i = {0, 0, 0};
        if ((flags & 3) != LOBJ_AMBIENT) SBL_LObjSetPosition(l, &p);
        if ((flags & 3) == LOBJ_SPOT) SBL_LObjSetInterest(l, &i);
        SBL_LObjAddToCurrent(l);
        // Must come after the add: before it, this would drop the only reference.
        SBL_LObjUnref(l);  // the current list holds it
        return l;
    }
};

// Of ten point lights the first eight in list order become active with ids 1, 2, 4 up to 128. The
// ambient light sits outside that limit with id 256, and just the first of the two ambient lights
// gets it.
TEST_F(SblLightTest, AtMostEightLightsAndOneAmbient) {
    std::vector<SBL_LObj*> lights;
    for (int i = 0; i < 10; ++i) lights.push_back(light(LOBJ_POINT | LOBJ_DIFFUSE));
    SBL_LObj* ambient = light(LOBJ_AMBIENT | LOBJ_DIFFUSE);
    SBL_LObj* second_ambient = light(LOBJ_AMBIENT | LOBJ_DIFFUSE);
    SBL_LObjSetupAll(nullptr);
    EXPECT_EQ(SBL_LObjCountActive(), 8u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(lights[i]->id, 1u << i);
    EXPECT_EQ(SBL_LObjActiveByIndex(7), lights[7]);
    EXPECT_EQ(SBL_LObjActiveById(256), ambient);
    EXPECT_NE(SBL_LObjActiveById(256), second_ambient);
    // 0xFF is the eight point lights alone; the ambient id 256 is not part of the diffuse mask,
    // though that light is flagged diffuse too.
    EXPECT_EQ(SBL_LObjDiffuseMask(), 0xFFu);
    EXPECT_EQ(SBL_LObjAttnMask(), 0xFFu);
    EXPECT_EQ(SBL_LObjAlphaMask(), 0u);
    // An id has a single bit set. 3 is the ids 1 and 2 together, so it has no index and the call
    // panics.
    SBL_EXPECT_PANIC(SBL_LObjIndexOfId(3), "assertion \"0\" failed");
}

// Ids go first to the lights in list order, 1, 2, 4 and 8, and only then to the extra specular
// objects. A light that is both diffuse and specular needs a second id for its highlight, while
// one that is only specular uses its single id for both roles.
TEST_F(SblLightTest, SpecularIdsFollowTheDiffuseOnes) {
    light(LOBJ_INFINITE | LOBJ_DIFFUSE);
    SBL_LObj* both = light(LOBJ_INFINITE | LOBJ_DIFFUSE | LOBJ_SPECULAR);
    light(LOBJ_POINT | LOBJ_DIFFUSE | LOBJ_ALPHA);
    SBL_LObj* only_specular = light(LOBJ_POINT | LOBJ_SPECULAR);
    SBL_LObjSetupAll(nullptr);
    EXPECT_EQ(both->id, 2u);
    EXPECT_EQ(both->spec_id, 16u);  // the fifth id: four lights take ids 1-8
    EXPECT_EQ(only_specular->spec_id, only_specular->id);
    // Here the mask is 16 from the light with both roles and 8 from the specular one, 24 in all.
    EXPECT_EQ(SBL_LObjSpecularMask(), 16u | only_specular->id);
    EXPECT_EQ(SBL_LObjAlphaMask(), 4u);
}

TEST_F(SblLightTest, LoadingWritesOnlyWhatChanged) {
    SBL_LObj* l = light(LOBJ_POINT | LOBJ_DIFFUSE);
    // The order is cutoff, spot function, reference brightness, reference distance, distance
    // function.
    l->attn.param = {0, 0, 0.5f, 100.0f, 2};
    {
        // This log lives in its own block so that it is closed before the second one opens, which
        // then sees the later calls alone.
        SblGxLog log;
        SBL_LObjSetupAll(nullptr);
        EXPECT_EQ(log.starting_with("GXLoadLightObjImm").size(), 1u);
        // Two calls for one light: the diffuse GX object and the specular one each get the
        // distance attenuation.
        EXPECT_EQ(log.starting_with("GXInitLightDistAttn").size(), 2u);
    }
    SblGxLog log;
    // The setup has already loaded this colour and shininess, so loading the same values again
    // makes no GX call at all.
    SBL_LObjLoadGX(l, l->color, l->shininess);
    EXPECT_TRUE(log.lines().empty());
    SBL_LObjLoadGX(l, GXColor{1, 2, 3, 4}, l->shininess);
    // A new colour costs two lines. The first sets the colour, and its last 11 characters are the
    // four bytes in hex: eight digits and three spaces.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].substr(log.lines()[0].size() - 11), "01 02 03 04");
}

// attnflags tells which coefficients are taken from the description: with 1 the light gets just k0
// to k2, with 2 this spot gets the a values as well. In both cases the loaded light is marked
// LOBJ_ATTN_COEFFS, which decides how attn is read later.
TEST_F(SblLightTest, DescriptionsChooseTheAttenuationForm) {
    SBL_LightAttn coeffs = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    SBL_LightDesc spot{};
    spot.flags = LOBJ_SPOT | LOBJ_DIFFUSE;
    spot.attnflags = 2;
    spot.u.attn = &coeffs;
    SBL_LightDesc point{};
    point.flags = LOBJ_POINT | LOBJ_DIFFUSE;
    point.attnflags = 1;
    point.u.attn = &coeffs;
    point.next = &spot;
    SBL_LObj* chain = SBL_LObjLoadDescList(&point);
    ASSERT_NE(chain, nullptr);
    SBL_LObj* s = chain->next;
    EXPECT_TRUE(chain->flags & LOBJ_ATTN_COEFFS);
    EXPECT_EQ(chain->attn.coeff.k0, 0.4f);
    EXPECT_EQ(chain->attn.coeff.a0, 0.0f);  // only k0..k2 taken
    EXPECT_TRUE(s->flags & LOBJ_ATTN_COEFFS);
    EXPECT_EQ(s->attn.coeff.a1, 0.2f);
    // Track 14 on the coefficient form changes a1.
    const float v = 7.0f;
    sblLObj.update(s, 14, &v);
    EXPECT_EQ(s->attn.coeff.a1, 7.0f);
    // Track 12 is visibility, and 0.4 is below the 0.5 that still shows a light.
    const float hide = 0.4f;
    sblLObj.update(s, 12, &hide);
    EXPECT_TRUE(s->flags & LOBJ_HIDDEN);
    const float red = 0.5f;
    sblLObj.update(s, 9, &red);
    // 0.5 × 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(s->color.r, 127);
    // The point light is lit with a0..a2 = 1, 0, 0.
    SBL_LObjAddChainToCurrent(chain);
    SblGxLog log;
    SBL_LObjSetupAll(nullptr);
    const auto attn = log.starting_with("GXInitLightAttn");
    // One line and not two, because the spot was hidden through track 12 above and the setup
    // passes over it.
    ASSERT_EQ(attn.size(), 1u);
    EXPECT_NE(attn[0].find("a 1 0 0  k 0.4 0.5 0.6"), std::string::npos) << attn[0];
    SBL_LObjRemoveAll(chain);
}

// A description names the world objects a light gets; one it leaves out is none.
TEST_F(SblLightTest, ADescriptionWithoutPointsGivesTheLightNone) {
    // Taken before loading, so that the later comparison shows no world object was made for either
    // light.
    const uint32_t before = sblWObj.base.head.nb_exist;
    SBL_LightSpotDesc params = {30.0f, 1, 0.5f, 100.0f, 2};
    SBL_LightDesc spot{};
    spot.flags = LOBJ_SPOT | LOBJ_DIFFUSE;
    spot.u.spot = &params;
    SBL_LightDesc infinite{};
    infinite.flags = LOBJ_INFINITE | LOBJ_DIFFUSE;
    infinite.next = &spot;
    SBL_LObj* chain = SBL_LObjLoadDescList(&infinite);
    ASSERT_NE(chain, nullptr);
    // The sevens are a marker: a getter that returns false must leave the caller's vector
    // untouched.
    Vec out = {7, 7, 7};
    EXPECT_FALSE(SBL_LObjGetPosition(chain, &out));
    EXPECT_FALSE(SBL_LObjGetPosition(chain->next, &out));
    EXPECT_FALSE(SBL_LObjGetInterest(chain->next, &out));
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(sblWObj.base.head.nb_exist, before);
    EXPECT_EQ(chain->next->attn.param.cutoff, 30.0f);
    SBL_LObjRemoveAll(chain);
}

// Compares the complete GX call sequence of a setup with a list for each kind of light, so a
// changed order, a missing call or an additional one fails the test.
TEST_F(SblLightTest, EachKindInitsItsGxLightObjectsInOrder) {
    // One light at (0, 10, 0) aiming at the origin, under the identity view; in
    // the lines L is the diffuse GX light object and S the specular one. A load
    // prints the whole light object it sends.
    struct Case {
        const char* name;
        uint16_t flags;
        bool coefficients;
        // Expected SBL_LObjAttnMask: the single light has id 1, so the mask is 1 for point and
        // spot lights and 0 for infinite ones, which do not fade with distance.
        uint32_t attn_mask;
        std::vector<std::string> lines;
    };
    // Some numbers follow from the inputs. With reference distance 100 and brightness 0.5 the
    // distance terms are 1, 0.005 and 5e-05; at distance 100 they add up to 1 + 0.5 + 0.5 = 2,
    // which halves the light. A 30 degree cutoff gives -1000 × cos 30° = -866.025 and 1000.
    // Shininess 50 gives k0 = 50 / 2 = 25 and k2 = 1 - 25 = -24. An infinite light is placed very
    // far out along its direction, so y 10 becomes 1.04858e+07.
    const Case cases[] = {
        {"infinite",
         LOBJ_INFINITE | LOBJ_DIFFUSE,
         false,
         0,
         {"GXInitLightPos L  0 1.04858e+07 0", "GXInitLightAttn L  a 1 0 0  k 1 0 0", "GXInitLightColor L  c8 64 32 ff",
          "GXLoadLightObjImm id 01  color c8 64 32 ff  cos_att 1 0 0  dist_att 1 0 0  pos 0 1.04858e+07 0  dir 0 0 0"}},
        {"point",
         LOBJ_POINT | LOBJ_DIFFUSE,
         false,
         1,
         {"GXInitLightColor L  c8 64 32 ff", "GXInitLightPos L  0 10 0", "GXInitLightPos S  0 10 0",
          "GXInitLightDistAttn L  ref_dist 100 ref_br 0.5 fn 2", "GXInitLightSpot L  cutoff 0 fn 0",
          "GXInitLightDistAttn S  ref_dist 100 ref_br 0.5 fn 2", "GXInitLightColor L  c8 64 32 ff",
          "GXLoadLightObjImm id 01  color c8 64 32 ff  cos_att 1 0 0  dist_att 1 0.005 5e-05  pos 0 10 0  dir 0 0 0"}},
        {"spot",
         LOBJ_SPOT | LOBJ_ALPHA,
         false,
         1,
         {"GXInitLightPos L  0 10 0", "GXInitLightPos S  0 10 0", "GXInitLightDir L  0 -1 0",
          "GXInitLightDistAttn L  ref_dist 100 ref_br 0.5 fn 2", "GXInitLightDistAttn S  ref_dist 100 ref_br 0.5 fn 2",
          "GXInitLightSpot L  cutoff 30 fn 1", "GXInitLightColor L  c8 64 32 ff",
          // The direction is held negated, as the hardware wants it.
          "GXLoadLightObjImm id 01  color c8 64 32 ff  cos_att -866.025 1000 0  dist_att 1 0.005 5e-05  pos 0 10 0  "
          "dir -0 1 -0"}},
        {"spot with coefficients",
         LOBJ_SPOT | LOBJ_DIFFUSE | LOBJ_ATTN_COEFFS,
         true,
         1,
         {"GXInitLightPos L  0 10 0", "GXInitLightPos S  0 10 0", "GXInitLightDir L  0 -1 0",
          "GXInitLightAttn L  a 0.5 0 0  k 1 0.25 0", "GXInitLightColor L  c8 64 32 ff",
          "GXLoadLightObjImm id 01  color c8 64 32 ff  cos_att 0.5 0 0  dist_att 1 0.25 0  pos 0 10 0  dir -0 1 -0"}},
        // Specular only: no diffuse position, the highlight fall-off of shininess 50.
        {"infinite specular",
         LOBJ_INFINITE | LOBJ_SPECULAR,
         false,
         0,
         {"GXInitLightPos S  0 1.04858e+07 0", "GXInitLightColor S  c8 64 32 ff", "GXInitLightAttn S  a 0 0 1  k 25 0 -24",
          "GXLoadLightObjImm id 01  color c8 64 32 ff  cos_att 0 0 1  dist_att 25 0 -24  pos 0 1.04858e+07 0  "
          "dir 0 0 0"}},
    };
    for (const Case& c : cases) {
        SBL_LObj* l = light(c.flags);
        if (c.coefficients) {
            SBL_LObjSetAttnCoeffs(l, 0.5f, 0, 0, 1, 0.25f, 0);
        } else {
            // Set for infinite and point lights too. The expected lines show that it does not
            // reach them: the point light still gets cutoff 0 and function 0, and the infinite one
            // no distance attenuation.
            SBL_LObjSetSpot(l, 30.0f, 1);
            SBL_LObjSetDistAttn(l, 100.0f, 0.5f, 2);
        }
        // The log prints object addresses, which differ from run to run. Both are formatted the
        // same way as in the log, then swapped for L and S so that the lines can be compared as
        // fixed text.
        char diffuse[32], specular[32];
        std::snprintf(diffuse, sizeof(diffuse), "%p", static_cast<void*>(&l->lightobj));
        std::snprintf(specular, sizeof(specular), "%p", static_cast<void*>(&l->spec_lightobj));
        // Opened after the light is built, so the lines hold the calls of the setup and nothing
        // from the preparation.
        SblGxLog log;
        SBL_LObjSetupAll(nullptr);
        std::vector<std::string> lines;
        for (std::string line : log.lines()) {
            if (size_t at = line.find(diffuse); at != std::string::npos) line.replace(at, std::strlen(diffuse), "L");
            if (size_t at = line.find(specular); at != std::string::npos) line.replace(at, std::strlen(specular), "S");
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(SBL_LObjAttnMask(), c.attn_mask) << c.name;
        // Without this the next case's light would join this one in the list, and it could not be
        // the only light, with id 1, that the expected lines assume.
        SBL_LObjRemoveChainFromCurrent(nullptr);
    }
}

// The same track number writes different fields depending on LOBJ_ATTN_COEFFS. Tracks 13 to 15 are
// cutoff, reference distance and reference brightness in the parameter form, but a0 to a2 in the
// coefficient form, where 16 to 18 are k0 to k2. So both forms get the same six values.
TEST_F(SblLightTest, AnimationTracksSetColourVisibilityAndAttenuation) {
    SBL_LObj* params = light(LOBJ_SPOT | LOBJ_DIFFUSE);
    SBL_LObj* coeffs = light(LOBJ_SPOT | LOBJ_DIFFUSE | LOBJ_ATTN_COEFFS);
    auto set = [](SBL_LObj* l, uint32_t track, float v) { sblLObj.update(l, track, &v); };
    for (SBL_LObj* l : {params, coeffs}) {
        set(l, 13, 1.0f);
        set(l, 14, 2.0f);
        set(l, 15, 3.0f);
        set(l, 16, 4.0f);
        set(l, 17, 5.0f);
        set(l, 18, 6.0f);
    }
    // Parameter form: cutoff, ref_dist and ref_br; the k tracks do nothing.
    EXPECT_EQ(params->attn.param.cutoff, 1.0f);
    EXPECT_EQ(params->attn.param.ref_dist, 2.0f);
    EXPECT_EQ(params->attn.param.ref_br, 3.0f);
    // The parameter and coefficient forms are read through the same attn member, so a k track that
    // was not ignored here could show up as a changed distance function.
    EXPECT_EQ(params->attn.param.dist_func, 0u);
    EXPECT_EQ((std::vector<float>{coeffs->attn.coeff.a0, coeffs->attn.coeff.a1, coeffs->attn.coeff.a2,
                                  coeffs->attn.coeff.k0, coeffs->attn.coeff.k1, coeffs->attn.coeff.k2}),
              (std::vector<float>{1, 2, 3, 4, 5, 6}));
    set(coeffs, 19, 7.0f);
    set(coeffs, 20, 8.0f);
    set(coeffs, 21, 9.0f);
    // Tracks 19 to 21 reach a0 to a2 as well, overwriting what 13 to 15 stored.
    EXPECT_EQ((std::vector<float>{coeffs->attn.coeff.a0, coeffs->attn.coeff.a1, coeffs->attn.coeff.a2}),
              (std::vector<float>{7, 8, 9}));
    // Colour bytes: v × 255 truncated; alpha is track 22.
    set(params, 10, 1.0f);
    set(params, 11, 0.1f);
    set(params, 22, 0.0f);
    // 0.1 × 255 is 25.5, stored as 25.
    EXPECT_EQ((std::vector<int>{params->color.g, params->color.b, params->color.a}), (std::vector<int>{255, 25, 0}));
    // Out of the 32-bit range the conversion saturates, as the console's does.
    set(params, 9, 1e7f);
    // 1e7 × 255 is about 2.55e9, above the largest 32-bit integer. The saturated value 0x7FFFFFFF
    // ends in the byte 0xFF, so the result is 255; the negative case saturates to 0x80000000,
    // whose low byte is 0.
    EXPECT_EQ(params->color.r, 255);
    set(params, 9, -1e7f);
    EXPECT_EQ(params->color.r, 0);
    // Visibility: 0.5 shows, NaN hides.
    set(params, 12, 0.5f);
    EXPECT_FALSE(params->flags & LOBJ_HIDDEN);
    set(params, 12, std::nanf(""));
    // A comparison with NaN is false, so NaN does not count as 0.5 or more and the light is
    // hidden.
    EXPECT_TRUE(params->flags & LOBJ_HIDDEN);
    set(params, 99, 1.0f);  // not a track: ignored
    // With no light the call has to return early; the value pointer is merely some valid float.
    sblLObj.update(nullptr, 9, &params->shininess);
}

// Null is accepted by the flag, attenuation and getter calls, which do nothing or return 0 or
// false. Setting a position or an interest point on null is treated as a caller's mistake and
// panics.
TEST_F(SblLightTest, AccessorsIgnoreANullLightButPositionSettersStop) {
    SBL_LObjSetFlags(nullptr, LOBJ_DIFFUSE);
    SBL_LObjClearFlags(nullptr, LOBJ_DIFFUSE);
    EXPECT_EQ(SBL_LObjGetFlags(nullptr), 0);
    EXPECT_EQ(SBL_LObjGetKind(nullptr), 0);
    SBL_LObjSetSpot(nullptr, 30.0f, 1);
    SBL_LObjSetDistAttn(nullptr, 100.0f, 0.5f, 2);
    SBL_LObjSetAttnCoeffs(nullptr, 1, 0, 0, 1, 0, 0);
    Vec out = {1, 2, 3};
    EXPECT_FALSE(SBL_LObjGetPosition(nullptr, &out));
    EXPECT_FALSE(SBL_LObjGetInterest(nullptr, &out));
    EXPECT_EQ(out.z, 3.0f);  // left as it was
    const Vec p = {0, 1, 0};
    SBL_EXPECT_PANIC(SBL_LObjSetPosition(nullptr, &p), "assertion \"lobj\" failed");
    SBL_EXPECT_PANIC(SBL_LObjSetInterest(nullptr, &p), "assertion \"lobj\" failed");
}

TEST_F(SblLightTest, ReAddingKeepsOneReferenceAndMovesBehindEquals) {
    SBL_LObj* a = light(LOBJ_INFINITE | LOBJ_DIFFUSE);
    SBL_LObj* b = light(LOBJ_INFINITE | LOBJ_DIFFUSE);
    // A count of 0 means one holder, here the current list, since the helper has given up its own
    // reference.
    EXPECT_EQ(a->obj.ref_count, 0);
    // Adding a light that is already listed takes it out and puts it behind lights of equal rank,
    // so b now comes first. The count must stay at 0, or the light would outlive its removal.
    SBL_LObjAddToCurrent(a);
    EXPECT_EQ(a->obj.ref_count, 0);
    SBL_LObjSetupAll(nullptr);
    EXPECT_EQ(SBL_LObjActiveByIndex(0), b);
    EXPECT_EQ(SBL_LObjActiveByIndex(1), a);
    // The search returns the first match in list order, so it also shows the new order.
    EXPECT_EQ(SBL_LObjFindCurrentByKind(LOBJ_INFINITE), b);
    const uint32_t lights_before = sblLObj.base.head.nb_exist;
    // The list held the last reference, so removal destroys the light. Its slot in the active
    // table must be cleared at once, without waiting for another setup, or the slot would point at
    // freed memory.
    SBL_LObjRemoveFromCurrent(a);
    EXPECT_EQ(sblLObj.base.head.nb_exist, lights_before - 1);
    EXPECT_EQ(SBL_LObjActiveByIndex(1), nullptr);
}

// A light class derived from the standard one with the same sizes, so it adds no fields and
// differs in identity alone. It has static storage because the default class pointer and the
// lights refer to it.
SBL_LObjInfo g_custom_light_class;
void init_custom_light_class() {
    SBL_ClassInit(&g_custom_light_class.base, &sblLObj.base, kSblLibraryName, "test_lobj", sizeof(SBL_LObjInfo),
                  sizeof(SBL_LObj));
}

TEST_F(SblLightTest, NewLightsTakeTheDefaultClassAndKeepTheirColour) {
    // Only the hook is set here; the test never calls the initialiser itself and relies on the
    // library to run it when the class is first used.
    g_custom_light_class.base.head.class_init = init_custom_light_class;
    EXPECT_EQ(SBL_LObjGetDefaultClass(), &sblLObj);
    SBL_LObjSetDefaultClass(&g_custom_light_class);
    EXPECT_EQ(SBL_LObjGetDefaultClass(), &g_custom_light_class);
    SBL_LObj* l = SBL_LObjNew();
    EXPECT_EQ(l->obj.class_info, &g_custom_light_class.base);
    // Null brings back the standard class for lights made from now on. The light made above keeps
    // the class it was created with.
    SBL_LObjSetDefaultClass(nullptr);
    EXPECT_EQ(SBL_LObjGetDefaultClass(), &sblLObj);

    SBL_LObjSetColor(l, GXColor{1, 2, 3, 4});
    GXColor c{};
    SBL_LObjGetColor(l, &c);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{1, 2, 3, 4}));
    SBL_LObjUnref(l);
    SBL_EXPECT_PANIC(SBL_LObjGetColor(nullptr, &c), "assertion \"lobj\" failed");
    SBL_EXPECT_PANIC(SBL_LObjSetColor(nullptr, c), "assertion \"lobj\" failed");
}

// Forgetting the library's classes (its memory is being made anew) forgets the
// default light class and the current list with its activation.
TEST_F(SblLightTest, ForgettingTheClassesForgetsTheCurrentListAndDefaultClass) {
    // Set here again so that this test also works when it is run alone.
    g_custom_light_class.base.head.class_init = init_custom_light_class;
    SBL_LObjSetDefaultClass(&g_custom_light_class);
    SBL_LObj* sun = light(LOBJ_INFINITE | LOBJ_DIFFUSE);
    EXPECT_EQ(sun->obj.class_info, &g_custom_light_class.base);
    SBL_LObjSetupAll(nullptr);
    ASSERT_EQ(SBL_LObjCountActive(), 1u);
    // From here on sun must not be used: the library has dropped its records of the light, and the
    // checks below look at library state only.
    SBL_ClassForgetLibrary(kSblLibraryName);
    EXPECT_EQ(SBL_LObjGetDefaultClass(), &sblLObj);
    EXPECT_EQ(SBL_LObjFindCurrentByKind(LOBJ_INFINITE), nullptr);
    EXPECT_EQ(SBL_LObjCountActive(), 0u);
    EXPECT_EQ(SBL_LObjActiveByIndex(0), nullptr);
    // Gives the library new memory before TearDown calls into it again.
    sbl_test_reset_memory();
}

// Follows the number of live world objects to show ownership. A light takes over the caller's
// reference when a world object is set on it, so this test never releases position or interest
// itself.
TEST_F(SblLightTest, WorldObjectsTakeThePlaceOfPositionAndInterest) {
    const uint32_t before = sblWObj.base.head.nb_exist;
    SBL_LObj* l = SBL_LObjNew();
    const Vec old_position = {9, 9, 9};
    SBL_LObjSetPosition(l, &old_position);
    SBL_WObj* position = SBL_WObjAlloc();
    SBL_WObj* interest = SBL_WObjAlloc();
    const Vec p = {1, 2, 3}, i = {4, 5, 6};
    SBL_WObjSetPosition(position, &p);
    SBL_WObjSetPosition(interest, &i);
    // Three: the one SBL_LObjSetPosition made for the light and the two allocated here.
    EXPECT_EQ(sblWObj.base.head.nb_exist, before + 3);

    SBL_LObjSetPositionWObj(l, position);
    EXPECT_EQ(sblWObj.base.head.nb_exist, before + 2);  // the old position went
    SBL_LObjSetInterestWObj(l, interest);
    // Setting the object already held must not release it, because the light has its last
    // reference.
    SBL_LObjSetPositionWObj(l, position);  // the one it holds: kept
    EXPECT_EQ(sblWObj.base.head.nb_exist, before + 2);
    Vec got{};
    ASSERT_TRUE(SBL_LObjGetPosition(l, &got));
    EXPECT_EQ((std::vector<float>{got.x, got.y, got.z}), (std::vector<float>{1, 2, 3}));
    ASSERT_TRUE(SBL_LObjGetInterest(l, &got));
    EXPECT_EQ((std::vector<float>{got.x, got.y, got.z}), (std::vector<float>{4, 5, 6}));

    // Null releases the interest object, and the count falls by one since nobody else held it.
    SBL_LObjSetInterestWObj(l, nullptr);
    EXPECT_EQ(sblWObj.base.head.nb_exist, before + 1);
    EXPECT_FALSE(SBL_LObjGetInterest(l, &got));
    SBL_LObjSetPositionWObj(nullptr, nullptr);
    SBL_LObjSetInterestWObj(nullptr, nullptr);
    SBL_LObjUnref(l);
    // Destroying the light releases the position object too, which brings the count back to where
    // it began.
    EXPECT_EQ(sblWObj.base.head.nb_exist, before);
}

// Chains attach, request and play the animations of lights and animation
// descriptions in step; lights past the last description keep none.
TEST_F(SblLightTest, ChainFormsAnimateEveryLightOfTheChain) {
    // Two constant keys (kind 1, float values, one-frame waits) of 1.0 and 0.5.
    static const uint8_t ones[] = {0x11, 0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x01};
    static const uint8_t halves[] = {0x11, 0x00, 0x00, 0x00, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x3F, 0x01};
    // Tracks 9 and 10 are red and green, so each light's animation shows in a different colour
    // channel and a mix-up between the lights would be seen.
    SBL_FObjDesc red_curve{nullptr, sizeof(ones), 0.0f, 9, 0, 0, 0, ones};
    SBL_FObjDesc green_curve{nullptr, sizeof(halves), 0.0f, 10, 0, 0, 0, halves};
    SBL_AObjDesc red{0, 10.0f, &red_curve, nullptr};
    SBL_AObjDesc green{0, 10.0f, &green_curve, nullptr};
    SBL_LightAnim second_anim{nullptr, &green, nullptr, nullptr};
    SBL_LightAnim first_anim{&second_anim, &red, nullptr, nullptr};

    SBL_LightDesc third{};
    third.flags = LOBJ_AMBIENT | LOBJ_DIFFUSE;
    // Copied while next is still null; the links are set afterwards, giving the order first,
    // second, third.
    SBL_LightDesc second = third, first = third;
    second.next = &third;
    first.next = &second;
    SBL_LObj* chain = SBL_LObjLoadDescList(&first);
    SBL_LObj* lights[3] = {chain, chain->next, chain->next->next};

    SBL_LObjAttachAnimChain(chain, &first_anim);
    EXPECT_NE(lights[0]->aobj, nullptr);
    EXPECT_NE(lights[1]->aobj, nullptr);
    EXPECT_EQ(lights[2]->aobj, nullptr);
    SBL_LObjAnimateChain(chain);  // not requested yet: stopped
    // The descriptions leave the colour at zero, so 0 means that no track has written yet.
    EXPECT_EQ(lights[0]->color.r, 0);
    SBL_LObjRequestAnimChain(chain, 0.0f);
    SBL_LObjAnimateChain(chain);
    EXPECT_EQ(lights[0]->color.r, 255);
    EXPECT_EQ(lights[0]->color.g, 0);
    // The constant 0.5 becomes 127, as 127.5 is cut off. Red stays 0 on this light because the
    // first animation went to the first light alone.
    EXPECT_EQ(lights[1]->color.g, 127);
    EXPECT_EQ(lights[1]->color.r, 0);

    SBL_LObjAttachAnimChain(nullptr, &first_anim);
    SBL_LObjRequestAnimChain(nullptr, 0.0f);
    SBL_LObjAnimateChain(nullptr);
    SBL_LObjRemoveAll(chain);
}

// While the versus view is turned, every light position and direction GX is
// given (and traced) has passed through the view's turns.
int g_point_turns = 0, g_dir_turns = 0;
// Stands in for the view's turn of a point: x moves by 100, which is easy to find in the log, and
// the calls are counted.
int turn_point(float* x, float* y, float* z) {
    ++g_point_turns;
    *x += 100.0f;
    (void)y, (void)z;
    return 1;
}
// Swaps x and y, so the spot's direction (0, -1, 0) becomes (-1, 0, 0). A turn different from the
// one for points shows which hook was applied.
int turn_dir(float* x, float* y, float* z) {
    ++g_dir_turns;
    std::swap(*x, *y);
    (void)z;
    return 1;
}

TEST_F(SblLightTest, TheVersusViewTurnsEveryPositionAndDirection) {
    SBL_LObj* spot = light(LOBJ_SPOT | LOBJ_DIFFUSE | LOBJ_ATTN_COEFFS);
    g_point_turns = g_dir_turns = 0;
    SBL_LObjSetViewHooks(turn_point, turn_dir);
    {
        SblGxLog log;
        SBL_LObjSetupAll(nullptr);
        // Taken off before the first ASSERT, which would leave the test on failure and let the
        // hooks act on the tests that follow.
        SBL_LObjSetViewHooks(nullptr, nullptr);
        const auto pos = log.starting_with("GXInitLightPos");
        ASSERT_EQ(pos.size(), 2u);
        EXPECT_NE(pos[0].find("  100 10 0"), std::string::npos) << pos[0];
        const auto dir = log.starting_with("GXInitLightDir");
        ASSERT_EQ(dir.size(), 1u);
        EXPECT_NE(dir[0].find("  -1 0 0"), std::string::npos) << dir[0];
    }
    // Two turned points, one for the diffuse and one for the specular GX object, and a single
    // turned direction. The interest point is not turned on its own.
    EXPECT_EQ(g_point_turns, 2);
    EXPECT_EQ(g_dir_turns, 1);
    EXPECT_EQ(spot->lightobj.px, 100.0f);
    EXPECT_FLOAT_EQ(spot->lightobj.nx, 1.0f);  // held negated
    // A new setup computes the position from the light again, so the turn does not build up in the
    // stored object.
    SBL_LObjSetupAll(nullptr);
    EXPECT_EQ(spot->lightobj.px, 0.0f);  // turned no more
}

// The highlight direction of a specular light for a joint at t: halfway between
// the way from the light (point) or the light's own way (infinite) and the way
// to the joint, each normalised as the library normalises.
TEST_F(SblLightTest, SpecularDirectionsAreHalfwayToTheJoint) {
    // Exact float equality is checked below, so the expected values repeat the same normalising
    // steps in the same order; a mathematically equal shortcut could differ in the last bit.
    SBL_LObj* point = light(LOBJ_POINT | LOBJ_SPECULAR);
    SBL_LObj* sun = light(LOBJ_INFINITE | LOBJ_SPECULAR);
    const Vec sun_at = {3, 7, 2};
    SBL_LObjSetPosition(sun, &sun_at);
    // Needed first: the setup hands out the specular ids, and the two ASSERTs make sure both
    // lights have one before directions are asked for.
    SBL_LObjSetupAll(nullptr);
    ASSERT_NE(point->spec_id, 0u);
    ASSERT_NE(sun->spec_id, 0u);
    Mtx joint;
    MtxSetIdentity(joint);
    joint[0][3] = 1.0f, joint[1][3] = -2.0f, joint[2][3] = -9.0f;
    SBL_LObjSetupSpecularDirs(joint);

    auto norm = [](Vec v) {
        Vec out;
        vec_normalize(&v, &out);
        return out;
    };
    // The joint sits at t with the eye at the origin, so e is the way from the eye to the joint.
    // From the point light at (0, 10, 0) the way is (1, -12, -9).
    const Vec t = {1, -2, -9}, e = norm(t);
    const Vec to = norm({t.x - 0, t.y - 10, t.z - 0});
    const Vec point_h = norm({to.x + e.x, to.y + e.y, to.z + e.z});
    // The infinite light at (3, 7, 2) shines along (-3, -7, -2) wherever the joint is.
    const Vec sun_way = norm(norm({-3, -7, -2}));
    const Vec sun_h = norm({sun_way.x + e.x, sun_way.y + e.y, sun_way.z + e.z});
    for (auto [l, h] : {std::pair{point, point_h}, std::pair{sun, sun_h}}) {
        // Negated because the GX light object holds the opposite of the direction it was given.
        EXPECT_EQ((std::vector<float>{-l->spec_lightobj.nx, -l->spec_lightobj.ny, -l->spec_lightobj.nz}),
                  (std::vector<float>{h.x, h.y, h.z}));
        // The flag marks the changed direction as not yet loaded.
        EXPECT_TRUE(l->flags & LOBJ_SPEC_DIRTY);
    }
}

}  // namespace

namespace {

// A joint marked for specular highlights points each specular light at itself
// when it is drawn, unless the drawing is geometry only.
TEST_F(SblLightTest, ADrawnSpecularJointAimsTheSpecularLights) {
    // Uses LOBJ_SPEC_DIRTY as the sign that drawing has aimed the light, and clears it by hand
    // before a draw whose effect is to be seen. Three draws follow: marked but geometry only,
    // marked and complete, then unmarked and complete; only the second may set the flag.
    SBL_LObj* sun = light(LOBJ_INFINITE | LOBJ_SPECULAR);
    SBL_LObjSetupAll(nullptr);
    const std::vector<uint8_t> file = sbl_skinned_model_archive();
    SblTestModel model;
    std::string error;
    ASSERT_TRUE(sbl_open_test_model(file, &model, &error)) << error;
    SBL_JObj* root = SBL_JObjLoadJoint(model.joint);
    ASSERT_NE(root, nullptr);
    Mtx view;
    MtxSetIdentity(view);
    view[2][3] = -10.0f;  // the model ten units in front of the eye

    root->flags |= JOBJ_SPECULAR;
    sun->flags &= static_cast<uint16_t>(~LOBJ_SPEC_DIRTY);
    SBL_JObjDisp(root, view, 1, SBL_DISP_GEOMETRY_ONLY);
    EXPECT_FALSE(sun->flags & LOBJ_SPEC_DIRTY);
    SBL_JObjDisp(root, view, 1, 0);
    EXPECT_TRUE(sun->flags & LOBJ_SPEC_DIRTY);

    root->flags &= ~JOBJ_SPECULAR;
    sun->flags &= static_cast<uint16_t>(~LOBJ_SPEC_DIRTY);
    SBL_JObjDisp(root, view, 1, 0);
    EXPECT_FALSE(sun->flags & LOBJ_SPEC_DIRTY);
    // The joint goes before the model it was loaded from is closed.
    SBL_JObjUnref(root);
    sbl_close_test_model(&model);
}

}  // namespace
