#pragma once
// What the prim layer's files share among themselves. Main thread only.
#include <cstdint>
#include <cstring>

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline float loadf(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// State applied at once (callers flush the HUD batch first).
void gxstate_apply_line_width(int32_t width, int32_t offset);
void gxstate_apply_alpha_update(bool on);
void gxstate_apply_color_update(bool on);

// The table walk's GX ownership: a kind-8 command hands the state to the base
// library; the next own command or prim applies this layer's defaults again.
void gxstate_walk_give_to_sbl();
void gxstate_walk_take_back();

void prim_program_note(uint32_t tag, uint64_t program);
// The texture-limit line is printed once in a run; this allows it again.
void prim_limit_reports_reset();
// Hands a prim to the effect skin's recolouring when one is active.
void gxstate_skin_tint(uint8_t* prim);

// Sends SBL_StateInvalidate so the base library sets its whole state again.
void gxstate_release_state();

// State changes the HUD batch records between its prims.
enum HudStateKind : int32_t {
    kHudStatePrim = 0, kHudStateZMode = 1, kHudStateDither = 2, kHudStateLineWidth = 3, kHudStateAlphaWrites = 4,
    kHudStateColourWrites = 5,
};
// True when the change was recorded in the batch (the HUD analysis is active).
bool hud_batch_record_state(int32_t kind, int64_t a, int64_t b);
void gxstate_apply_recorded(int32_t kind, int64_t a, int64_t b);
