/*
 * Applies the current skin to what a running module draws: battle effect textures are swapped, and
 * model colours and prim vertex colours go through the skin's colour matrix. The skin is looked up
 * afresh from the current slot state, so between a slot's leave and the next enter textures and
 * colours pass unchanged. One shared state holds the joints bound to attachment points, which a
 * later miss reports, the trace cases already seen and three counters; effect_textures_forget
 * resets it all.
 */
#include "port/core/src/game/effect/effect_textures.h"

#include <cstdio>
#include <cstring>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gxstate.h"

namespace {

constexpr int32_t kTraceNameMax = 7;
// Sixteen codes of 4 bits, lowest first, so the shifts run from 0 to 60.
constexpr int32_t kProgramCodes = 16;
constexpr uint32_t kCodeBits = 4;
constexpr uint32_t kCodePosition = 9;
constexpr uint32_t kCodeColour = 11;
constexpr uint32_t kCodeTexCoord = 13;
constexpr uint32_t kPositionBytes = 12;
constexpr uint32_t kTexCoordBytes = 8;
constexpr uint32_t kColourBytes = 4;
constexpr uint32_t kPrimSizeMask = 0xFF;
constexpr uint32_t kPrimCommand = 1u << 15;  // the kinds above 7: commands and empty prims

// The key of one trace line: two lines are the same case when name, event and all three values
// agree.
struct TraceCase {
    char name[kTraceNameMax + 1];
    int32_t event;
    uint32_t values[3];
};

struct TextureState {
    TraceCase cases[kEffectTraceCasesMax];
    int32_t case_count = 0;
    int32_t joints[kEffectSkinSlots][kEffectPoints];
    uint32_t replaced = 0;
    uint32_t tinted = 0;
    uint32_t missed = 0;
    // Bytes of 0xFF make every joint -1, which stands for a point that was never bound.
    TextureState() { std::memset(joints, 0xFF, sizeof joints); }
};

TextureState g;

int32_t frame() { return display_state().frame; }
bool effects_traced() { return trace_level(kTraceEffects) >= 1; }

// Point traces print for a module that plays on another monster's model without
// any switch, so that a mod's author sees what the model lacks.
bool point_traces_on() {
    return effect_skin_current_slot() >= 0 && (effect_skin_current_other_model() != 0 || effects_traced());
}

// Rounds to nearest within 0 to 255: 99.6 gives 100, and 300 is cut to 255 before the half is
// added, so the cast cannot wrap.
uint8_t clamp_channel(float v) {
    if (v < 0.0f) return 0;
    return static_cast<uint8_t>((v < 255.0f ? v : 255.0f) + 0.5f);
}

bool recolouring(const EffectSkin* skin) { return skin != nullptr && skin->recolours != 0; }

}  // namespace

const void* effect_skin_texture(int32_t kind, int32_t sub, int32_t index, const void* texture) {
    const EffectSkin* skin = effect_skin_current_record();
    TplDescriptor* replacement =
        skin != nullptr && index >= 0 && index < kEffectSkinTextures ? skin->textures[index] : nullptr;
    const bool battle_effect = kind == kAssetBattleEffects && sub == 0;
    // The trace lookup comes last because it stores the case: with tracing off nothing may be
    // recorded, or the line would be missing once tracing is turned on.
    if (battle_effect && effect_skin_current_slot() >= 0 && effects_traced() &&
        effect_trace_once(effect_skin_current_module_name(), kEffectTraceTexture, static_cast<uint32_t>(index), 0,
                          1) == 0)
        std::printf("[effects] f%d %s uses battle effect texture %d%s\n", frame(), effect_skin_current_module_name(),
                    index, replacement != nullptr ? " (replaced by the skin)" : "");
    if (!battle_effect || replacement == nullptr) return texture;
    const auto* given = static_cast<const TplDescriptor*>(texture);
    // The replacement is sampled as the original was. These fields are written into the skin's own
    // image, so a picture used in place of several textures carries the settings of the latest
    // call. A nonzero min filter becomes 1: 5 gives 1, 0 stays 0.
    if (given != nullptr && given->image != nullptr && replacement->image != nullptr) {
        TplImage& to = *replacement->image;
        to.wrap_s = given->image->wrap_s;
        to.wrap_t = given->image->wrap_t;
        to.mag_filter = given->image->mag_filter;
        to.min_filter = given->image->min_filter != 0 ? 1 : 0;
    }
    ++g.replaced;
    return replacement;
}

int effect_skin_recolours() { return recolouring(effect_skin_current_record()) ? 1 : 0; }

void effect_skin_apply_colour(const EffectSkin* skin, uint8_t colour[4]) {
    // Copied first because each output channel needs all three inputs. With rows that swap red and
    // blue, (200, 100, 50) becomes (50, 100, 200); reading in place, blue would take the new red
    // and stay 50.
    const float in[3] = {static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2])};
    for (int32_t row = 0; row < 3; ++row)
        colour[row] = clamp_channel(skin->matrix[row][0] * in[0] + skin->matrix[row][1] * in[1] +
                                    skin->matrix[row][2] * in[2]);
    colour[3] = static_cast<uint8_t>(static_cast<float>(colour[3]) * skin->alpha_factor + 0.5f);
}

void effect_skin_tint_colour(uint8_t colour[4]) {
    const EffectSkin* skin = effect_skin_current_record();
    if (recolouring(skin)) effect_skin_apply_colour(skin, colour);
}

void effect_skin_tint_model_color(uint8_t colour[4]) {
    const EffectSkin* skin = effect_skin_current_record();
    if (recolouring(skin) && skin->tint_models != 0) effect_skin_apply_colour(skin, colour);
}

// Tells whether a prim shows a copy of the screen or of a model by comparing its texture with the
// copy targets. Commands, untextured prims and null count as ordinary.
int32_t effect_prim_copy_kind(const void* prim) {
    if (prim == nullptr) return kEffectPrimOrdinary;
    const auto* p = static_cast<const uint8_t*>(prim);
    GfxPrim head;
    std::memcpy(&head, p, sizeof head);
    const uint32_t tag = head.tag;
    if (tag & kPrimCommand) return kEffectPrimOrdinary;
    // Tested before the textured flag, so a prim marked this way is a screen copy whatever texture
    // it has.
    if (tag & kPrimCopyFirst) return kEffectPrimScreenCopy;
    if (!(tag & kPrimTextured)) return kEffectPrimOrdinary;
    const uint32_t block = sizeof(GfxPrim) + prim_stream_bytes(tag);
    // The texture record follows the header and the vertex stream. The low 8 bits of the tag are
    // the prim's size, and a record that would end past it is not read.
    if (block + sizeof(GfxPrimTex) > (tag & kPrimSizeMask)) return kEffectPrimOrdinary;
    GfxPrimTex tex;
    std::memcpy(&tex, p + block, sizeof tex);
    const GfxTexture* texture = gxstate_tex_ref_deref(tex.tex);
    if (texture == nullptr) return kEffectPrimOrdinary;
    for (int32_t target = 0; target < kCopyTargets; ++target)
        if (texture == reinterpret_cast<const GfxTexture*>(gxstate_copy_target_get(target)))
            return target < 2 ? kEffectPrimScreenCopy : kEffectPrimModelCopy;
    return kEffectPrimOrdinary;
}

// Recolours the vertex colours of one prim in place, so handing over the same memory twice would
// tint it twice.
void effect_skin_tint_prim(void* prim) {
    const EffectSkin* skin = effect_skin_current_record();
    if (!recolouring(skin) || prim == nullptr) return;
    auto* p = static_cast<uint8_t*>(prim);
    GfxPrim head;
    std::memcpy(&head, p, sizeof head);
    if (head.tag & kPrimCommand) return;
    // With both switches on no kind of copy is exempt, and the texture lookup can be skipped.
    if (!(skin->tint_screen != 0 && skin->tint_models != 0)) {
        const int32_t copy = effect_prim_copy_kind(prim);
        if ((copy == kEffectPrimScreenCopy && skin->tint_screen == 0) ||
            (copy == kEffectPrimModelCopy && skin->tint_models == 0))
            return;
    }
    const uint32_t first = static_cast<uint32_t>(head.program & 0xF);
    if (first != kCodeColour && !(head.tag & kPrimPerVertexColour)) return;
    const uint32_t size = head.tag & kPrimSizeMask;
    // Walks the vertex stream along the program's codes to find the colours. Codes 9, 11, 13 place
    // a colour 12 bytes after the header and move the offset on by 12 + 4 + 8 = 24 bytes in all.
    uint32_t offset = sizeof(GfxPrim);
    for (int32_t i = 0; i < kProgramCodes; ++i) {
        const uint32_t code = static_cast<uint32_t>(head.program >> (kCodeBits * i)) & 0xF;
        if (code == kCodePosition) {
            offset += kPositionBytes;
        } else if (code == kCodeTexCoord) {
            offset += kTexCoordBytes;
        } else if (code == kCodeColour) {
            // A colour that would end past the prim's size stops the walk before anything is
            // written there.
            if (offset + kColourBytes > size) break;
            effect_skin_apply_colour(skin, p + offset);
            offset += kColourBytes;
        } else {
            // Any other code ends the walk, since the offset of what follows it is not known here.
            break;
        }
    }
    ++g.tinted;
}

// Answers 1 for a case seen before and 0 for a new one, which the caller then prints. Names are
// cut to seven characters before the comparison, so longer ones with the same start count as one.
int effect_trace_once(const char* name, int32_t event, uint32_t first, uint32_t second, uint32_t third) {
    TraceCase c{};
    std::snprintf(c.name, sizeof c.name, "%s", name != nullptr ? name : "");
    c.event = event;
    c.values[0] = first;
    c.values[1] = second;
    c.values[2] = third;
    for (int32_t i = 0; i < g.case_count; ++i) {
        const TraceCase& s = g.cases[i];
        if (s.event == c.event && std::strcmp(s.name, c.name) == 0 &&
            std::memcmp(s.values, c.values, sizeof c.values) == 0)
            return 1;
    }
    // With the table full a new case is not stored and still answers 0, so its line prints again
    // each time.
    if (g.case_count < kEffectTraceCasesMax) g.cases[g.case_count++] = c;
    return 0;
}

void effect_textures_forget() { g = TextureState{}; }

void effect_trace_point_bind(int32_t point, int32_t joint, int success) {
    const int32_t slot = effect_skin_current_slot();
    // Noted before the trace test and even for a refused bind, so that a later miss can name the
    // joint asked for.
    if (slot >= 0 && point >= 0 && point < kEffectPoints) g.joints[slot][point] = joint;
    if (!point_traces_on()) return;
    const char* name = effect_skin_current_module_name();
    if (effect_trace_once(name, kEffectTracePointSet, static_cast<uint32_t>(point), static_cast<uint32_t>(joint),
                          success != 0 ? 1 : 0) != 0)
        return;
    std::printf("[effects] f%d %s sets attachment point %d to joint %d of monster %d%s\n", frame(), name, point, joint,
                effect_skin_current_monster(), success != 0 ? "" : ": refused (no model)");
}

void effect_trace_point_miss(int32_t point, int success) {
    const int32_t slot = effect_skin_current_slot();
    if (success != 0 || slot < 0) return;
    // Counted ahead of the trace test: the counter also runs while no line is printed.
    ++g.missed;
    const int32_t joint = point >= 0 && point < kEffectPoints ? g.joints[slot][point] : -1;
    if (!point_traces_on()) return;
    const char* name = effect_skin_current_module_name();
    if (effect_trace_once(name, kEffectTracePointMissing, static_cast<uint32_t>(point), static_cast<uint32_t>(joint),
                          0) != 0)
        return;
    std::printf("[effects] f%d %s asks for attachment point %d (joint %d) and gets none: the target has no model or "
                "no such joint (effect of monster %d%s)\n",
                frame(), name, point, joint, effect_skin_current_monster(),
                effect_skin_current_other_model() != 0 ? ", a module made for another model" : "");
}

// A null pointer skips that counter; reading does not reset them.
void effect_skin_counters(uint32_t* replaced, uint32_t* tinted, uint32_t* missed) {
    if (replaced != nullptr) *replaced = g.replaced;
    if (tinted != nullptr) *tinted = g.tinted;
    if (missed != nullptr) *missed = g.missed;
}
