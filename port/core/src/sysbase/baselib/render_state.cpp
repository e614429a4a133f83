// Cached pixel-engine setters: a call with the values in force does nothing,
// so the library and the game can set state freely per draw. The invalidation
// table forces chosen caches to be written again. Main thread only.
#include "game/sbl/gx_trace.h"
#include "game/sbl/video.h"

namespace {

// Marks a cached word as not known. flag() gives only 0 or 1 and a uint8_t argument is at most
// 255, so neither can equal it and the next call must write. The uint32_t arguments, such as the
// blend type or cull mode, rely on callers not passing this value.
constexpr uint32_t kUnknown = 0xFFFFFFFFu;

// Each group of words belongs to one setter, which compares and stores the group together. Members
// must all stay uint32_t, because the initializer fills the struct word by word.
struct PixelCache {
    uint32_t blend_type, blend_src, blend_dst, blend_op;
    uint32_t z_enable, z_func, z_update;
    uint32_t comp0, ref0, alpha_op, comp1, ref1;
    uint32_t color_update, alpha_update;
    uint32_t dst_alpha_enable, dst_alpha;
    uint32_t zcomp_loc, dither;
    uint32_t line_width, line_offset, point_size, point_offset;
    uint32_t cull;
};
// Starts with nothing known, so the first call of a setter reaches GX even when it asks for 0 or
// false.
PixelCache g_cache = [] {
    PixelCache c;
    uint32_t* words = &c.blend_type;
    for (size_t i = 0; i < sizeof(c) / sizeof(uint32_t); ++i) words[i] = kUnknown;
    return c;
}();

// Slots start null, and run_hook skips a null slot, so an invalidation bit without a registered
// hook has no effect.
void (*g_hooks[kSblInvalidateHookCount])() = {};

void run_hook(SBL_InvalidateHook which) {
    if (g_hooks[which] != nullptr) g_hooks[which]();
}

uint32_t flag(bool b) { return b ? 1u : 0u; }

}  // namespace

// Each slot holds one hook: a second registration replaces the first, and null removes it. The
// index is not checked, so it must be below kSblInvalidateHookCount.
void SBL_SetInvalidateHook(SBL_InvalidateHook which, void (*hook)()) { g_hooks[which] = hook; }

// The pattern of all setters here: compare, write, then remember. A direct GX call elsewhere
// leaves the cache stale, and the next call may then be skipped unless SBL_StateInvalidate ran
// first.
void SBL_StateSetColorUpdate(bool on) {
    if (g_cache.color_update == flag(on)) return;
    GXSetColorWriteEnable(flag(on));
    g_cache.color_update = flag(on);
}

void SBL_StateSetAlphaUpdate(bool on) {
    if (g_cache.alpha_update == flag(on)) return;
    GXSetAlphaWriteEnable(flag(on));
    g_cache.alpha_update = flag(on);
}

// The value counts even while disabled: going from (false, 0) to (false, 5) still writes.
void SBL_StateSetDstAlpha(bool enable, uint8_t value) {
    if (g_cache.dst_alpha_enable == flag(enable) && g_cache.dst_alpha == value) return;
    GXSetConstantDstAlpha(flag(enable), value);
    g_cache.dst_alpha_enable = flag(enable);
    g_cache.dst_alpha = value;
}

void SBL_StateSetBlendMode(uint32_t type, uint32_t src, uint32_t dst, uint32_t op) {
    if (g_cache.blend_type == type && g_cache.blend_src == src && g_cache.blend_dst == dst && g_cache.blend_op == op)
        return;
    // Traced only after the cache test, so the trace shows real writes and not skipped requests.
    sbl_gx_trace("GXSetBlendMode type %d src %d dst %d op %d", type, src, dst, op);
    GXSetBlendMode(type, src, dst, op);
    g_cache.blend_type = type;
    g_cache.blend_src = src;
    g_cache.blend_dst = dst;
    g_cache.blend_op = op;
}

void SBL_StateSetZMode(uint32_t enable, uint32_t func, uint32_t update) {
    // Reduced to 0 or 1 before the compare, so 1 and 4 count as the same state. It also protects
    // the narrowing below: 0x100 cast straight to uint8_t would become 0.
    enable = flag(enable != 0);
    update = flag(update != 0);
    if (g_cache.z_enable == enable && g_cache.z_func == func && g_cache.z_update == update) return;
    sbl_gx_trace("GXSetZMode enable %d func %d update %d", enable, func, update);
    GXSetZMode(static_cast<uint8_t>(enable), func, static_cast<uint8_t>(update));
    g_cache.z_enable = enable;
    g_cache.z_func = func;
    g_cache.z_update = update;
}

void SBL_StateSetZCompLoc(bool before_texture) {
    if (g_cache.zcomp_loc == flag(before_texture)) return;
    GXSetDepthBeforeTexture(flag(before_texture));
    g_cache.zcomp_loc = flag(before_texture);
}

void SBL_StateSetAlphaCompare(uint32_t comp0, uint8_t ref0, uint32_t op, uint32_t comp1, uint8_t ref1) {
    if (g_cache.comp0 == comp0 && g_cache.ref0 == ref0 && g_cache.alpha_op == op && g_cache.comp1 == comp1 &&
        g_cache.ref1 == ref1)
        return;
    sbl_gx_trace("GXSetAlphaCompare %d %u  op %d  %d %u", comp0, ref0, op, comp1, ref1);
    GXSetAlphaCompare(comp0, ref0, op, comp1, ref1);
    g_cache.comp0 = comp0;
    g_cache.ref0 = ref0;
    g_cache.alpha_op = op;
    g_cache.comp1 = comp1;
    g_cache.ref1 = ref1;
}

void SBL_StateSetDither(bool on) {
    if (g_cache.dither == flag(on)) return;
    GXSetDitherEnable(flag(on));
    g_cache.dither = flag(on);
}

void SBL_StateSetLineWidth(uint8_t width, uint32_t offset) {
    if (g_cache.line_width == width && g_cache.line_offset == offset) return;
    GXSetLineWidthAndOffset(width, offset);
    g_cache.line_width = width;
    g_cache.line_offset = offset;
}

void SBL_StateSetPointSize(uint8_t size, uint32_t offset) {
    if (g_cache.point_size == size && g_cache.point_offset == offset) return;
    GXSetPointSizeAndOffset(size, offset);
    g_cache.point_size = size;
    g_cache.point_offset = offset;
}

void SBL_StateSetCullMode(uint32_t mode) {
    if (g_cache.cull == mode) return;
    sbl_gx_trace("GXSetCullMode %d", mode);
    GXSetCullMode(mode);
    g_cache.cull = mode;
}

// Writes nothing to GX itself; it only makes later setter calls write. Bits combine, so 0x41
// handles both cached groups, while bits without a branch, such as 0x10, are ignored.
void SBL_StateInvalidate(uint32_t mask) {
    if (mask & 0x01) {
        g_cache.line_width = g_cache.line_offset = 0;
        g_cache.point_size = g_cache.point_offset = 0;
        g_cache.cull = kUnknown;
    }
    // These four groups have no words in g_cache, so their hooks do the work, at once and in this
    // order.
    if (mask & 0x02) run_hook(kSblInvalidateShapeVtx);
    if (mask & 0x04) run_hook(kSblInvalidateChannels);
    if (mask & 0x08) run_hook(kSblInvalidateTevStages);
    if (mask & 0x20) run_hook(kSblInvalidateTexGens);
    if (mask & 0x40) {
        g_cache.blend_type = g_cache.blend_src = g_cache.blend_dst = g_cache.blend_op = kUnknown;
        g_cache.z_enable = g_cache.z_func = g_cache.z_update = kUnknown;
        g_cache.comp0 = g_cache.ref0 = g_cache.alpha_op = g_cache.comp1 = g_cache.ref1 = kUnknown;
        g_cache.color_update = g_cache.alpha_update = kUnknown;
        g_cache.dst_alpha_enable = g_cache.dst_alpha = kUnknown;
        g_cache.zcomp_loc = g_cache.dither = kUnknown;
    }
}

// With a descriptor, render_flags is ignored. Without one, every state the descriptor would set is
// derived from render_flags, so nothing leaks over from the previous draw.
void SBL_StateSetPEDesc(uint32_t render_flags, const SBL_PEDesc* pe) {
    if (pe != nullptr) {
        SBL_StateSetColorUpdate(pe->flags & 0x01);
        SBL_StateSetAlphaUpdate(pe->flags & 0x02);
        SBL_StateSetDstAlpha(pe->flags & 0x04, pe->dst_alpha);
        SBL_StateSetBlendMode(pe->blend_type, pe->blend_src, pe->blend_dst, pe->blend_logic_op);
        // Flags of 0x10 test depth without writing it; 0x30 does both.
        SBL_StateSetZMode((pe->flags >> 4) & 1, pe->z_func, (pe->flags >> 5) & 1);
        SBL_StateSetZCompLoc(pe->flags & 0x08);
        SBL_StateSetAlphaCompare(pe->alpha_comp0, pe->alpha_ref0, pe->alpha_op, pe->alpha_comp1, pe->alpha_ref1);
        SBL_StateSetDither(pe->flags & 0x40);
        return;
    }
    const bool translucent = render_flags & (1u << 30);
    const bool no_update = render_flags & (1u << 29);
    SBL_StateSetColorUpdate(true);
    SBL_StateSetAlphaUpdate(false);
    SBL_StateSetDstAlpha(false, 0);
    SBL_StateSetBlendMode(translucent ? 1 : 0, 4, 5, 15);
    // Bit 29 stops only depth writes; the test stays on. Bit 27 swaps the compare function.
    SBL_StateSetZMode(1, (render_flags & (1u << 27)) ? 7 : 3, no_update ? 0 : 1);
    // A translucent draw that writes depth needs the depth test after texturing, so that pixels
    // rejected by the alpha compare leave no depth behind. The other cases can test early.
    if (translucent && !no_update) {
        SBL_StateSetZCompLoc(false);
        SBL_StateSetAlphaCompare(4, 0, 0, 4, 0);
    } else {
        SBL_StateSetZCompLoc(true);
        SBL_StateSetAlphaCompare(7, 0, 0, 7, 0);
    }
    SBL_StateSetDither(false);
}
