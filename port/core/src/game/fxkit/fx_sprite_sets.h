#pragma once
// Sets of camera-facing spinning squares of the part-based special attacks:
// each sprite lives by its timer (in 16384ths of a life: at most 0 waiting,
// 1 to 0x3FFF shown, 0x4000 on finished), its place, size and alpha laid out
// for the tick beforehand; the squares turn together, each set apart by its
// index. The whole texture on every sprite, or one tile of a sheet each. A
// missing texture leaves the sprites without one; they are queued all the
// same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxLifeFull = 0x4000;

// A set's tiles, in texels of a sheet `sheet_w` x `sheet_h`; sprite i shows tile i mod count.
struct FxSpriteTiles {
    int32_t count;
    float sheet_w, sheet_h;
    const int16_t* u;
    const int16_t* v;
    const int16_t* w;
    const int16_t* h;
};

// One tick's sprite set, laid out.
struct FxSpriteSet {
    uint32_t texture;  // handle
    uint8_t rgb[3];
    int32_t spin_base;  // the part's tick count times its spin step
    int32_t count;
    const int32_t* timers;
    const Vec* positions;  // world
    const float* sizes;    // half diagonals
    const uint8_t* alphas;
    const FxSpriteTiles* tiles;  // null: the whole texture, queued by depth; else by depth less the size
    bool tiles_by_depth = false;  // a tiled set queued by depth alone
};

// The turn of sprite i of a set whose squares turn by `base`.
int64_t fx_sprite_set_turn(int64_t base, int32_t i);
// A timer's stretch in which its sprite shows.
inline bool fx_sprite_alive(int32_t timer) { return timer >= 1 && timer < kFxLifeFull; }

// Queues every live sprite of the set, additively, drawn over everything.
void fx_sprite_set_draw(const EffectWorkHeader* header, const FxSpriteSet& set);
