#pragma once
// An orb's lens and wisps: the lens is 16 rings that show the screen copy
// through a second, twisted ring grid, shading out towards its edge; the
// wisps are 64 curling trails of seven points that shoot out of the orb and
// fade. A missing texture leaves the wisps and sprites without one; they are
// queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxLensRings = 16;
inline constexpr int32_t kFxLensPoints = 33;
inline constexpr int32_t kFxLensAlphas = 17;
inline constexpr int32_t kFxWisps = 64;
inline constexpr int32_t kFxWispPoints = 7;

struct FxLensShape {
    float draw_x[kFxLensRings][kFxLensPoints], draw_y[kFxLensRings][kFxLensPoints];
    float sample_x[kFxLensRings][kFxLensPoints], sample_y[kFxLensRings][kFxLensPoints];
};

// The ring alphas: full to the middle, shading out to the edge, times fade / 0x4000.
void fx_lens_alphas(uint8_t alphas[kFxLensAlphas], uint8_t full, int32_t fade);
// The rings at radii draw and sample, ring j's sample points turned by twist[j].
void fx_lens_rings_place(FxLensShape* shape, float draw, float sample, const float twist[kFxLensRings]);
// The lens about the camera-space centre c: each quad shows the copy where its
// sample points fall, drawn at its draw points.
void fx_lens_draw(FxQuadTexColours* prim, const Vec& c, const FxLensShape& shape, const uint8_t rgb[3],
                  const uint8_t alphas[kFxLensAlphas], int32_t bucket);

struct FxWisps {
    int32_t life[kFxWisps];
    int32_t cycle[kFxWisps];
    int32_t life_step, point_step;
    float reach, width;
    uint8_t colour[3];
    uint8_t alpha_max;
};

struct FxWispShape {
    Vec point[kFxWisps][kFxWispPoints];
    float point_width[kFxWisps][kFxWispPoints];
    uint8_t alpha[kFxWisps];
};

// The wisps out of the orb's tip (base + dir x grow / 0x4000), reaching
// orb_size x reach / size_unit.
void fx_wisps_place(const FxWisps& wisps, int32_t orb_size, int32_t size_unit, const Vec& base, const Vec& dir,
                    int32_t grow, FxWispShape* shape);
// Every segment of every wisp; the width shrinks to 0.3 on odd ticks. A null
// bucket sorts each segment by its nearer end.
void fx_wisps_draw(const Mtx view, uint32_t tex, const FxWisps& wisps, const FxWispShape& shape, int32_t tick,
                   const int32_t* bucket);

// Sprites cut from a sheet of cells, turned together by spin x tick.
struct FxSpriteCells {
    int32_t cells_across;
    float sheet_width, sheet_height;
    int16_t cells[16];  // left edges, top edges, widths, heights: four each
    uint8_t colour[3];
    int32_t spin;
};
void fx_sprite_cells_draw(const Mtx view, uint32_t tex, int32_t blend, const FxSpriteCells& set, const int32_t* life,
                          int32_t count, const Vec* pos, const float* size, const uint8_t* alpha, int32_t tick);
