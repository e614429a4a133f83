// The game calls that the props installation makes, inert: no model is loaded
// and the map never runs in the threads test.
#include "platform/gfx/renderer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_state.h"
#include "port/src/mods/props.h"

namespace {

MapState g_map{};

}  // namespace

int32_t game_current_scene() { return -1; }
MapState& map_get_state() { return g_map; }
int32_t model_slot_get_id(int32_t) { return -1; }
int model_is_visible(int32_t) { return 0; }
int model_set_visible(int32_t, int) { return 0; }
// Every asset of the test comes with its bytes.
std::vector<uint8_t> props_asset_read(const PropAssetRef&) { return {}; }
void props_trace() {}
void scene_anim_trace() {}
void platform::gfx::gfx_reserve_shared_buffers(uint64_t, uint64_t) {}
