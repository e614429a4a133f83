#pragma once
// The thin layer between the game's EFB copies, vertex arrays and display lists
// and the SDK's GX calls: depth copies the multisampled frame cannot give are
// dropped, copies larger than the frame go through an off-screen pass, arrays
// get a byte size, display lists are checked against the loaded archives.
// Main thread only.
#include <cmath>
#include <cstdint>

// What these hooks need of the display layer: its off-screen pass and the HUD
// batch. The display layer's own by default; tests put a record of their own
// (NULL returns to the default).
struct GxHookDisplay {
    int (*offscreen_open)();
    void (*begin_offscreen)(uint32_t width, uint32_t height);
    void (*end_offscreen)();
    void (*hud_flush)();
    void (*hud_note)(const char* what);
};
void gx_hooks_set_display(const GxHookDisplay* display);
// Puts these hooks in place of the base library's own GX calls for shapes and shadows.
void gx_hooks_install();

void gx_copy_src_hook(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void gx_copy_dst_hook(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap);
void gx_copy_tex_hook(void* dest, uint8_t clear);
// Whether a copy into this texture format is dropped: a depth format while MSAA is
// on (or PORT_SKIP_DEPTH_COPY asks for it).
bool gx_copy_format_dropped(uint32_t format);
// Whether a copy source leaves the 640 x 480 EFB, so that it is drawn offscreen.
bool gx_copy_source_offscreen(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
uint32_t gx_copy_dropped_count();
void gx_msaa_override_set(int32_t samples);

void gx_set_array_hook(uint32_t attr, const void* base, uint8_t stride);
void gx_call_display_list_hook(const void* list, uint32_t size);
void gx_array_stats(uint32_t* calls, uint32_t* missing);
void gx_display_list_stats(uint32_t* calls, uint32_t* outside);

// The byte size passed for an array whose extent the archive translator did not
// record: 64 KiB, never past the arena's upper bound nor the end of main memory;
// 0 for an address outside main memory.
uint32_t gx_array_guess_size(const void* base);

inline double game_rsqrt(double x) { return 1.0 / std::sqrt(x); }

// Forgets the switches read once, the counters and the reported sites (tests).
void gx_hooks_reset();
