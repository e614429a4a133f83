/*
 * Builds grey textured quads that sample a copy target and adds them to the main prim table, for
 * the movie picture and for a ring of panels. Both paths share one quad builder, then choose the
 * target and the bucket themselves. No state is kept between calls, so the quads have to be queued
 * again for each frame that shows them.
 */
#include "port/core/src/game/flow/scene_prims.h"

#include <cmath>
#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/movie/movie_draw.h"

namespace {

constexpr int32_t kMovieTarget = 3;
constexpr int32_t kMovieBucket = 0;
constexpr int32_t kPanelBucket = -1;
constexpr uint8_t kGrey[4] = {0x80, 0x80, 0x80, 0x80};
constexpr float kTexS[4] = {0, 1, 1, 0};
constexpr float kTexT[4] = {0, 0, 1, 1};

struct Point {
    float x, y, z;
};

// Three quads of the panel set; each is shown turned by 0, 90, 180 and 270 degrees.
constexpr Point kPanels[3][4] = {
    {{-124.294f, 114.0132f, -239.345f},
     {-124.294f, 114.0132f, -363.089f},
     {-124.294f, 35.9976f, -363.089f},
     {-124.294f, 35.9976f, -239.345f}},
    {{-218.75f, 114.0132f, -131.25f},
     {-131.25f, 114.0132f, -218.75f},
     {-131.25f, 35.9976f, -218.75f},
     {-218.75f, 35.9976f, -131.25f}},
    {{-362.862f, 114.0132f, -123.903f},
     {-239.118f, 114.0132f, -123.903f},
     {-239.118f, 35.9976f, -123.903f},
     {-362.862f, 35.9976f, -123.903f}},
};
constexpr int32_t kPanelTurns = 4;

// Corners must come in the order top left, top right, bottom right, bottom left, because corner i
// takes texture coordinate i: (0,0), (1,0), (1,1), (0,1). Another order would twist or mirror the
// picture.
GfxQuadTex grey_quad(uint32_t tag, const Point corners[4]) {
    GfxQuadTex q{};
    q.head.tag = tag;
    q.head.program = kQuadTexProgram;
    std::memcpy(&q.colour, kGrey, 4);
    for (int i = 0; i < 4; ++i) q.corners[i] = {kTexS[i], kTexT[i], corners[i].x, corners[i].y, corners[i].z};
    return q;
}

}  // namespace

int movie_picture_queue() {
    // The picture has to be in the target before a quad refers to it; when none was drawn, nothing
    // is queued.
    if (!movie_draw_to_target(kMovieTarget)) return 0;
    static constexpr Point kScreen[4] = {{-320, 240, 0}, {320, 240, 0}, {320, -240, 0}, {-320, -240, 0}};
    GfxQuadTex q = grey_quad(kQuadTexTag, kScreen);
    prim_set_blend(&q, 0);
    prim_set_copy_tex_mode(&q, kMovieTarget, 0, 0, 0, 1, 1);
    prim_add(&q, prim_get_main_table(), kMovieBucket);
    return 1;
}

void screen_panels_queue() {
    for (int32_t turn = 0; turn < kPanelTurns; ++turn) {
        // A turn of (0, angle, 0) about the vertical axis.
        const float angle = static_cast<float>(turn) * static_cast<float>(M_PI) / 2.0f;
        const float c = std::cos(angle), s = std::sin(angle);
        for (const auto& panel : kPanels) {
            Point turned[4];
            // Turns x and z and leaves the height alone. On turn 1 the cosine is about 0 and the
            // sine 1, so (x, z) becomes (z, -x): the corner (-124.294, 114.0132, -239.345) lands
            // near (-239.345, 114.0132, 124.294).
            for (int i = 0; i < 4; ++i)
                turned[i] = {panel[i].x * c + panel[i].z * s, panel[i].y, -panel[i].x * s + panel[i].z * c};
            GfxQuadTex q = grey_quad(kPrimTop | kQuadTexTag, turned);
            prim_set_main_copy_tex(&q, 0);
            prim_add(&q, prim_get_main_table(), kPanelBucket);
        }
    }
}
