#pragma once
// The eight light slots: a light description in the library's form, the light
// object made from it and, when asked, a shadow whose texture receives the
// silhouettes of the models that cast shadows; and the per-frame shadow pass.
// Main thread only.
#include <cstdint>

#include "game/sbl/desc.h"
#include "platform/gx/gx_types.h"

struct SBL_LObj;
struct SBL_Shadow;

inline constexpr int32_t kLightSlots = 8;

enum LightKind : uint8_t {
    kLightNone = 0,
    kLightAmbient = 1,
    kLightInfinite = 2,
    kLightPoint = 3,
    kLightPointAttn = 4,
    kLightSpot = 5,
    kLightSpotAttn = 6,
};

inline constexpr uint16_t kLightWantsShadow = 0x8000;

union LightParams {
    SBL_LightPointDesc point;
    SBL_LightSpotDesc spot;
    SBL_LightAttn attn;
};
static_assert(sizeof(LightParams) == 24);

struct LightSlot {
    SBL_LightDesc desc;
    SBL_WObjDesc position_desc;
    SBL_WObjDesc interest_desc;
    LightParams params;
    uint8_t kind;
    SBL_Shadow* shadow;
    SBL_LObj* lobj;
};

// The stage and arena data's light record: the slot's fields up to its kind.
struct LightDesc {
    SBL_LightDesc desc;
    SBL_WObjDesc position_desc;
    SBL_WObjDesc interest_desc;
    LightParams params;
    uint8_t kind;
};

void lights_init();
int light_slot_clear(int32_t slot);
int light_set_ambient(int32_t slot, uint16_t flags, const GXColor* colour);
int light_set_infinite(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position);
int light_set_point(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                    const SBL_LightPointDesc* point);
int light_set_point_desc(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                         const SBL_LightAttn* attn);
int light_set_spot(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                   const SblVec* interest, const SBL_LightSpotDesc* spot);
int light_set_spot_desc(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                        const SblVec* interest, const SBL_LightAttn* attn);
int light_set_from_desc(int32_t slot, const LightDesc* desc);
LightSlot* light_slot_get(int32_t slot);
// n 0..7 adds one slot's light to the current set; any other n (the shell's -1
// included) makes the set all slots' lights and answers whether any slot has one.
int light_use(int32_t n);
int light_unuse(int32_t n);

void shadow_set_distance_limit(float limit);
void shadow_set_soft_passes(int32_t passes);
void shadow_set_soft_spread(float spread);
// The scene change's reset of the three shadow parameters.
void shadow_params_reset();
float shadow_distance_limit();
int32_t shadow_soft_passes();
float shadow_soft_spread();

void light_shadow_pass();
int shadow_rendered();
// The intensity byte of a shadow cast by a light of this colour (NULL: white).
uint8_t light_shadow_intensity(const GXColor* colour);
