// The drawing side of the prim layer, inert, for the effect modules' sanitizer
// build: the modules' test bench records their prims instead of drawing them,
// so nothing here is reached; it only stands where the prim records' code
// links to the GX state, the game's heap and its prim arena.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/gx/gx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/gxstate_internal.h"
#include "port/core/src/game/host/os_layer.h"

// The prim layer's own reports (a frame past its texture limit) reach the output.
void os_report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void* os_heap_alloc(int32_t size) { return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr; }
void os_heap_free(void* block) { std::free(block); }

// No arena: a prim added outside the bench is dropped (and counted).
void prim_arena_set(uint8_t*, uint8_t*) {}
uint8_t* prim_arena_get_cursor() { return nullptr; }
void prim_arena_set_cursor(uint8_t*) {}
uint8_t* prim_arena_begin() { return nullptr; }
uint8_t* prim_arena_end() { return nullptr; }

void prim_draw_now(const void*) {}
void prim_program_note(uint32_t, uint64_t) {}
void gxstate_skin_tint(uint8_t*) {}
void gxstate_walk_give_to_sbl() {}
void gxstate_walk_take_back() {}
void gxstate_apply_line_width(int32_t, int32_t) {}
void gxstate_apply_alpha_update(bool) {}
void gxstate_apply_color_update(bool) {}
int gxstate_copy_efb_target(int32_t, int, int) { return 0; }
uint32_t GXComputeTexDataSize(uint16_t, uint16_t, uint32_t, uint8_t, uint8_t) { return 0; }
