// Light objects, their loads into the eight light slots, and the two colour
// channels with their control words and ambient and material colours.
//
// Threads: the game's thread only.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/gx/bp_registers.h"
#include "platform/gx/gx.h"
#include "platform/gx/xf_registers.h"

using namespace platform::gx;

namespace {

// Last colours set per channel pair, so that colour and alpha halves set
// separately merge into one register word.
GXColor g_material_shadow[2] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
// Unlike the material colours this starts at zero, so an ambient colour set through id 0 or 1
// before its alpha goes out with alpha 0.
GXColor g_ambient_shadow[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};

constexpr float kSpecularDistance = -1048576.0f;

// Shifts rather than copies, so the word is the same on any host: {1, 2, 3, 4} gives 0x01020304.
uint32_t color_word(GXColor c) {
    return uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | c.a;
}

// The light mask is split over two fields, the bits above LightsLow's width going to LightsHigh.
// attn_fn sets two separate bits: 0 gives NotSpot 1 and Attenuation 0, 1 sets both, 2 gives
// NotSpot 0 and Attenuation 1. With attn_fn 0 the caller's diff_fn is ignored and 0 is written.
uint32_t control_word(uint8_t enable, uint32_t amb_src, uint32_t mat_src, uint32_t lights,
                      uint32_t diff_fn, uint32_t attn_fn) {
    using R = xf::ChannelControl;
    return R::MaterialFromVertex::of(mat_src & 1) | R::Lighting::of(enable & 1) | R::LightsLow::of(lights) |
           R::AmbientFromVertex::of(amb_src & 1) | R::DiffuseFunction::of(attn_fn == 0 ? 0 : diff_fn) |
           R::AttenuationNotSpot::of(attn_fn != 2) | R::Attenuation::of(attn_fn != 0) |
           R::LightsHigh::of(lights >> R::LightsLow::kCount);
}

using ColorWriter = void (*)(uint32_t, GXColor);

// Ids 0 and 1 replace r, g and b, ids 2 and 3 replace alpha, ids 4 and 5 replace everything. The
// writer sends whole words, so the half that was not set comes from the shadow: a first material
// call with id 2 and alpha 128 sends 255, 255, 255, 128 under id 4.
void set_channel_color(GXColor shadow[2], ColorWriter writer, uint32_t chan, GXColor color) {
    if (chan > 5) {
        writer(chan, color);
        return;
    }
    GXColor& merged = shadow[chan & 1];
    if (chan <= 1) {
        merged.r = color.r;
        merged.g = color.g;
        merged.b = color.b;
    } else if (chan <= 3) {
        merged.a = color.a;
    } else {
        merged = color;
    }
    writer((chan & 1) ? 5 : 4, merged);
}

}  // namespace

void GXInitLightAttn(GXLightObj* obj, float a0, float a1, float a2, float k0, float k1, float k2) {
    GXInitLightAttnAngle(obj, a0, a1, a2);
    GXInitLightAttnDist(obj, k0, k1, k2);
}

void GXInitLightAttnAngle(GXLightObj* obj, float a0, float a1, float a2) {
    obj->a0 = a0;
    obj->a1 = a1;
    obj->a2 = a2;
}

void GXInitLightAttnDist(GXLightObj* obj, float k0, float k1, float k2) {
    obj->k0 = k0;
    obj->k1 = k1;
    obj->k2 = k2;
}

// The results are coefficients of a0 + a1*c + a2*c*c, where c is the cosine of the angle from the
// light's axis and cr is that cosine at the cutoff. Function 2 with a cutoff of 60 degrees has cr
// = 0.5, a0 = -1 and a1 = 2, which is 0 at the cutoff and 1 on the axis.
void GXInitLightSpot(GXLightObj* obj, float cutoff, uint32_t function) {
    // Written as a negated range test so that a NaN cutoff also ends in function 0. A cutoff of 0
    // must not pass, because cr would be 1 and the divisors below zero.
    if (!(cutoff > 0.0f && cutoff <= 90.0f)) function = 0;
    const float cr = std::cos(cutoff * 3.1415927f / 180.0f);
    const float d = (1.0f - cr) * (1.0f - cr);
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    switch (function) {
    // A steep ramp, 1000 * (c - cr), that acts as a hard edge: it is already 1 when c is 0.001
    // above cr.
    case 1: a0 = -1000.0f * cr; a1 = 1000.0f; a2 = 0.0f; break;
    case 2: a0 = -cr / (1.0f - cr); a1 = 1.0f / (1.0f - cr); a2 = 0.0f; break;
    case 3: a0 = 0.0f; a1 = -cr / (1.0f - cr); a2 = 1.0f / (1.0f - cr); break;
    case 4: a0 = cr * (cr - 2.0f); a1 = 2.0f / d; a2 = -1.0f / d; break;
    case 5: a0 = 4.0f * cr / d; a1 = 4.0f * (1.0f + cr) / d; a2 = -4.0f / d; break;
    case 6: a0 = 1.0f - 2.0f * cr * cr / d; a1 = 4.0f * cr / d; a2 = -2.0f / d; break;
    default: break;
    }
    GXInitLightAttnAngle(obj, a0, a1, a2);
}

// Chooses k1 and k2 so that 1 / (k0 + k1*d + k2*d*d) equals brightness at the given distance.
// Function 1 with distance 100 and brightness 0.5 gives k1 = 0.01, so the divisor there is 1 + 1 =
// 2.
void GXInitLightDistAttn(GXLightObj* obj, float distance, float brightness, uint32_t function) {
    if (brightness >= 1.0f || brightness < 0.0f || distance < 0.0f) function = 0;
    float k1 = 0.0f, k2 = 0.0f;
    switch (function) {
    case 1: k1 = (1.0f - brightness) / (brightness * distance); break;
    case 2:
        // Shares the falloff equally between the linear and the square term at the reference
        // distance.
        k1 = 0.5f * (1.0f - brightness) / (brightness * distance);
        k2 = 0.5f * (1.0f - brightness) / (brightness * distance * distance);
        break;
    case 3: k2 = (1.0f - brightness) / (brightness * distance * distance); break;
    default: break;
    }
    GXInitLightAttnDist(obj, 1.0f, k1, k2);
}

void GXInitLightPos(GXLightObj* obj, float x, float y, float z) {
    obj->px = x;
    obj->py = y;
    obj->pz = z;
}

void GXInitLightColor(GXLightObj* obj, GXColor color) {
    std::memcpy(obj->color, &color, 4);
}

void GXInitLightDir(GXLightObj* obj, float nx, float ny, float nz) {
    // Stored negated; GXLightObjGetDir negates again, so callers get back what they passed.
    obj->nx = -nx;
    obj->ny = -ny;
    obj->nz = -nz;
}

// Places the light far away against the given direction and stores the normalised half vector
// between the reversed direction and +z. For (0, 0, -1) the sum is (0, 0, 2), stored as (0, 0, 1).
void GXInitLightSpecularDir(GXLightObj* obj, float nx, float ny, float nz) {
    GXInitLightPos(obj, nx * kSpecularDistance, ny * kSpecularDistance, nz * kSpecularDistance);
    const float hx = -nx, hy = -ny, hz = 1.0f - nz;
    const float length_squared = hx * hx + hy * hy + hz * hz;
    // For the direction (0, 0, 1) the sum is zero, and a scale of 0 keeps the result zero instead
    // of dividing by zero.
    const float scale = length_squared == 0.0f ? 0.0f : 1.0f / std::sqrt(length_squared);
    obj->nx = hx * scale;
    obj->ny = hy * scale;
    obj->nz = hz * scale;
}

void GXInitLightSpecularDirHalf(GXLightObj* obj, float nx, float ny, float nz, float hx, float hy,
                                float hz) {
    GXInitLightPos(obj, nx * kSpecularDistance, ny * kSpecularDistance, nz * kSpecularDistance);
    // Stored as given, neither negated nor normalised, so GXLightObjGetDir returns the opposite of
    // this half vector.
    obj->nx = hx;
    obj->ny = hy;
    obj->nz = hz;
}

void GXLightObjGetAttnAngle(const GXLightObj* obj, float* a0, float* a1, float* a2) {
    *a0 = obj->a0;
    *a1 = obj->a1;
    *a2 = obj->a2;
}

void GXLightObjGetAttnDist(const GXLightObj* obj, float* k0, float* k1, float* k2) {
    *k0 = obj->k0;
    *k1 = obj->k1;
    *k2 = obj->k2;
}

void GXLightObjGetPos(const GXLightObj* obj, float* x, float* y, float* z) {
    *x = obj->px;
    *y = obj->py;
    *z = obj->pz;
}

void GXLightObjGetDir(const GXLightObj* obj, float* nx, float* ny, float* nz) {
    *nx = -obj->nx;
    *ny = -obj->ny;
    *nz = -obj->nz;
}

void GXLightObjGetColor(const GXLightObj* obj, GXColor* color) {
    std::memcpy(color, obj->color, 4);
}

// The header announces the word count, so the writes after it must keep to it and to their order:
// three zeros, four colour bytes, twelve floats. Mask 0 selects slot 0 and is tested first because
// __builtin_clz is undefined for zero.
void GXLoadLightObjImm(const GXLightObj* obj, uint32_t light_mask) {
    // The slot is the highest set bit of the mask.
    const uint32_t slot = light_mask == 0 ? 0 : 31 - static_cast<uint32_t>(__builtin_clz(light_mask));
    write_xf_header(static_cast<uint16_t>(xf::kLightMemory + xf::kLightWords * slot), xf::kLightWords);
    write_u32(0);
    write_u32(0);
    write_u32(0);
    write_bytes(obj->color, 4);
    for (float value : {obj->a0, obj->a1, obj->a2, obj->k0, obj->k1, obj->k2, obj->px, obj->py,
                        obj->pz, obj->nx, obj->ny, obj->nz}) {
        write_f32(value);
    }
}

void GXSetNumChans(uint32_t count) {
    GXStateBlock& s = state();
    // The count lives in two places: the XF register is written at once, while the BP image is
    // only changed here and marked for the next flush.
    s.gen_mode = bp::GenMode::ChannelCount::set(s.gen_mode, count);
    write_xf(xf::address(xf::kChannelCount), count);
    s.dirty |= GXDirtyGenMode;
}

void GXSetChanCtrl(uint32_t chan, uint8_t enable, uint32_t amb_src, uint32_t mat_src,
                   uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn) {
    const uint32_t word = control_word(enable, amb_src, mat_src, light_mask, diff_fn, attn_fn);
    if (chan >= 4) {
        // A colour/alpha pair writes its colour half, then its alpha half.
        write_xf(xf::address(xf::kChannelControl0 + (chan - 4)), word);
        // The registers run colour 0, colour 1, alpha 0, alpha 1, so id 5 writes offsets 1 and 3.
        write_xf(xf::address(xf::kChannelControl0 + (chan - 2)), word);
    } else {
        write_xf(xf::address(xf::kChannelControl0 + chan), word);
    }
}

void GXSetChanAmbColor(uint32_t chan, GXColor color) {
    set_channel_color(g_ambient_shadow, GXWriteChanAmbColor, chan, color);
}

void GXSetChanMatColor(uint32_t chan, GXColor color) {
    set_channel_color(g_material_shadow, GXWriteChanMatColor, chan, color);
}

// Replaces all four components whatever half the id names, and does not touch the shadow, so a
// later half set through GXSetChanAmbColor merges with the shadow's older values.
void GXWriteChanAmbColor(uint32_t chan, GXColor color) {
    const uint32_t index = chan & 1;
    const uint32_t word = color_word(color);
    state().ambient_color[index] = word;
    write_xf(xf::address(xf::kAmbientColor0 + index), word);
}

void GXWriteChanMatColor(uint32_t chan, GXColor color) {
    const uint32_t index = chan & 1;
    const uint32_t word = color_word(color);
    state().material_color[index] = word;
    write_xf(xf::address(xf::kMaterialColor0 + index), word);
}
