// The installed props plan: its scene tables and placement rows in the game,
// the combined models served to the record reader, and the props of map stages
// shown and hidden by the game clock.
//
// Threads: props_model_read runs on the disc worker; everything else on the main
// thread. g_lock guards the installed plan pointer, the plan generation and the
// model cache. A reader takes a reference to the plan under the lock and builds
// outside it; the model enters the cache only when no install happened meanwhile.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "platform/gfx/renderer.h"
#include "port/src/mods/props.h"

namespace {

// Puts a finished props plan into the game's tables and serves the models it describes.
// props_install writes offsets and placement rows, then makes the plan current under a new
// generation number. props_model_read later looks a model id up in that plan, builds the bytes or
// takes them from the cache, and copies out the range asked for. For map stages,
// props_update_visibility compares the clock with each group's show flags, and props_uninstall
// restores offset tables and drops the plan.
constexpr int32_t kSceneSlotFirst = 20;
constexpr int32_t kRetailArenasKept = 19;
constexpr int32_t kRetailStagesKept = 23;
constexpr int32_t kDayFirstHour = 7, kDayLastHour = 16, kEveningLastHour = 18;
// The display lists of a place's props come on top of what the scene itself draws each frame.
constexpr uint64_t kVertexRoomBytes = 0x500000;
constexpr uint64_t kIndexRoomBytes = 0x200000;

// Null bytes mark an empty entry. The shared pointer lets a reader go on copying after the entry
// has been overwritten.
struct CachedModel {
    uint32_t model_id = 0;
    uint64_t generation = 0;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

std::mutex g_lock;
std::shared_ptr<const PropsPlan> g_plan;
// Goes up with each install and uninstall, which is how a reader notices that the plan changed
// while it was building.
uint64_t g_generation = 0;
CachedModel g_cache[kPropsModelCache];
int32_t g_cache_next = 0;
// Holds 1 for a placement whose model was hidden here, so that only those are shown again.
uint8_t g_hidden_marks[kSceneryPieces] = {};

const char* kind_word(int32_t kind) { return kind == kPropsArena ? "arena" : "stage"; }

// Skips groups without a placement, and treats id 0 as no model. The pointers returned lead into
// the plan, so the caller must keep the plan alive while using them.
const PropsGroup* find_in(const PropsPlan* plan, uint32_t model_id, const PropsPlace** place) {
    if (plan == nullptr || model_id == 0) return nullptr;
    for (const PropsPlace& p : plan->places)
        for (const PropsGroup& group : p.groups)
            if (group.placement >= 0 && group.model_id == model_id) {
                if (place) *place = &p;
                return &group;
            }
    return nullptr;
}

void fill_row(ScenePlacement& row, const PropsPlace& place, const PropsGroup& group) {
    row = ScenePlacement{};
    row.model_id = static_cast<uint16_t>(group.model_id);
    if (place.kind == kPropsArena) {
        // An arena row carries the show flags itself. Day and night with fog give 0x02 | 0x20 |
        // 0x01 = 0x23 here, and shadow with fog gives 0x38 | 0xC0 = 0xF8 in flags_f.
        row.flags_e = static_cast<uint8_t>((group.show[0] ? 0x02 : 0) | (group.show[1] ? 0x08 : 0) |
                                           (group.show[2] ? 0x20 : 0) | (group.fog ? 0x01 : 0));
        row.flags_f = static_cast<uint8_t>((group.shadow ? 0x38 : 0) | (group.fog ? 0xC0 : 0));
    } else {
        // A stage row is the same whatever the show flags say; props_update_visibility applies
        // them while the map runs.
        row.flags_e = 0x02;
        row.flags_f = static_cast<uint8_t>((group.shadow ? 0x08 : 0) | (group.fog ? 0x40 : 0));
    }
}

// Gives the index into show: hours 7 to 16 are 0, 17 and 18 are 1, the rest 2. The lower bound in
// the second test matters, or 3 o'clock would count as evening.
int32_t time_of_day(int32_t hour) {
    if (hour >= kDayFirstHour && hour <= kDayLastHour) return 0;
    return hour <= kEveningLastHour && hour > kDayLastHour ? 1 : 2;
}

}  // namespace

// props_install passes the place's kind as the arena flag, so kPropsArena must stay nonzero and
// kPropsStage zero. A stage id out of range gives null.
uint32_t* scene_offsets_table(int32_t arena, int32_t id) {
    if (arena) return port_arena_scene_offsets(id);
    return id >= 0 && id < kStageTables ? g_stage_scene_offsets[id] : nullptr;
}

// Arena ids within the game's own table are answered from it, others from the slots of new arenas.
// Null means there is no such row, and callers have to test for it.
ScenePlacement* scene_place_row(int32_t arena, int32_t id, int32_t placement) {
    if (placement < 0 || placement >= kSceneryPieces) return nullptr;
    if (arena) {
        if (id >= 0 && id < kArenaCount) return &game_arena_defs[id].place[placement];
        ArenaDef* def = arena_is_new(id) ? new_arena_def_slot(id) : nullptr;
        return def ? &def->place[placement] : nullptr;
    }
    StageDef* stage = stage_record(id);
    return stage ? &stage->place[placement] : nullptr;
}

void props_uninstall() {
    for (int32_t a = 0; a < kRetailArenasKept; ++a)
        std::memcpy(g_arena_scene_offsets[a], scene_retail_offsets(1, a), sizeof g_arena_scene_offsets[a]);
    for (int32_t s = 0; s < kRetailStagesKept; ++s)
        std::memcpy(g_stage_scene_offsets[s], scene_retail_offsets(0, s), sizeof g_stage_scene_offsets[s]);
    // The lock covers only the plan, the generation and the cache. The tables above are written
    // outside it.
    const std::lock_guard<std::mutex> hold(g_lock);
    g_plan.reset();
    ++g_generation;
    for (CachedModel& entry : g_cache) entry = CachedModel{};
}

// A null plan is allowed: it writes no tables and simply leaves no plan installed. The tables are
// filled before the plan becomes current.
void props_install(std::shared_ptr<const PropsPlan> plan) {
    uint64_t largest = 0;
    if (plan) {
        for (const PropsPlace& place : plan->places) {
            if (!place.placed) continue;
            // The maximum and not the sum, so the reservation below is sized for the heaviest
            // single place.
            largest = std::max(largest, place.display_list_bytes);
            uint32_t* table = scene_offsets_table(place.kind, place.id);
            if (table == nullptr) continue;
            std::memcpy(table, place.offsets, sizeof place.offsets);
            for (const PropsGroup& group : place.groups) {
                if (group.placement < 0) continue;
                ScenePlacement* row = scene_place_row(place.kind, place.id, group.placement);
                if (row == nullptr) continue;
                fill_row(*row, place, group);
                std::printf("[props] props.%s.%d group %d (\"%s\") fills placement %d as model %u (%u bytes)\n",
                            kind_word(place.kind), place.id, group.number, group.mod_name.c_str(), group.placement,
                            group.model_id, group.model_size);
            }
        }
    }
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        // The parameter is empty after this move, so whatever is needed from the plan has to be
        // taken before it.
        g_plan = std::move(plan);
        ++g_generation;
        for (CachedModel& entry : g_cache) entry = CachedModel{};
    }
    // The lock is already released here. With 0x100000 bytes of display lists the request is
    // 0x600000 and 0x300000 bytes.
    if (largest > 0) platform::gfx::gfx_reserve_shared_buffers(largest + kVertexRoomBytes, largest + kIndexRoomBytes);
}

// Fills the whole buffer in every case, with zeros where the model has no bytes, and returns how
// many bytes came from the model. An unknown id or a failed build gives 0.
size_t props_model_read(uint32_t model_id, uint64_t offset, void* buffer, size_t length) {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::shared_ptr<const PropsPlan> plan;
    uint64_t generation = 0;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        for (const CachedModel& entry : g_cache)
            if (entry.bytes && entry.model_id == model_id && entry.generation == g_generation) bytes = entry.bytes;
        // This copy keeps the plan, and the group pointers found in it, alive through the build
        // even if an install replaces it meanwhile.
        plan = g_plan;
        generation = g_generation;
    }
    if (!bytes) {
        const PropsPlace* place = nullptr;
        const PropsGroup* group = find_in(plan.get(), model_id, &place);
        if (group == nullptr) {
            std::memset(buffer, 0, length);
            return 0;
        }
        // Preset for the case where the build returns bytes but not the planned number of them. A
        // build that fails can put its own reason here.
        char reason[300] = "its size differs from the planned one";
        auto built = std::make_shared<const std::vector<uint8_t>>(
            props_group_model_build(*plan, *place, *group, reason, sizeof reason));
        if (built->size() != group->model_size || built->empty()) {
            std::fprintf(stderr, "[props] model %u cannot be built again (%s)\n", model_id, reason);
            std::memset(buffer, 0, length);
            return 0;
        }
        bytes = built;
        const int32_t props = static_cast<int32_t>(group->props.size());
        const int32_t assets = static_cast<int32_t>(group->assets.size());
        std::printf("[props] built model %u for %s placement %d: %d prop%s from %d shared asset%s (each loaded once), %u "
                    "bytes\n",
                    model_id, kind_word(place->kind), group->placement, props, props == 1 ? "" : "s", assets,
                    assets == 1 ? "" : "s", group->model_size);
        const std::lock_guard<std::mutex> hold(g_lock);
        // If an install or uninstall happened during the build, the bytes still answer this read
        // but stay out of the cache, since the id may now mean another model.
        if (generation == g_generation) {
            g_cache[g_cache_next] = {model_id, generation, bytes};
            g_cache_next = (g_cache_next + 1) % kPropsModelCache;
        }
    }
    // A read of 256 bytes at offset 900 of a 1000-byte model copies 100 and clears 156. Testing
    // the offset first keeps the unsigned subtraction from wrapping when it lies past the end.
    const size_t copied = offset < bytes->size() ? static_cast<size_t>(std::min<uint64_t>(length, bytes->size() - offset)) : 0;
    if (copied) std::memcpy(buffer, bytes->data() + offset, copied);
    std::memset(static_cast<uint8_t*>(buffer) + copied, 0, length - copied);
    return copied;
}

// Main thread: the plan is only replaced on this thread, so it may be read without the lock here.
const PropsGroup* props_group_find(uint32_t model_id, const PropsPlace** place) {
    return find_in(g_plan.get(), model_id, place);
}

// The three outputs are written only when the id is found and 1 is returned.
int props_model_info(uint32_t model_id, int32_t* props, int32_t* assets, uint32_t* size) {
    const PropsGroup* group = props_group_find(model_id, nullptr);
    if (group == nullptr) return 0;
    *props = static_cast<int32_t>(group->props.size());
    *assets = static_cast<int32_t>(group->assets.size());
    *size = group->model_size;
    return 1;
}

// Writes each group as a section of keys in the form props entries are read in, with the counts
// and sizes on lines starting with #. Without a plan, or with an empty one, it writes nothing.
void props_dump(std::FILE* file) {
    const PropsPlan* plan = g_plan.get();
    if (plan == nullptr || plan->places.empty()) return;
    std::fputs("\n# Props (docs/props.md): every group the installed mods place, as installed. Group numbers are the mods' "
               "own; several mods'\n# groups on one place are listed one after the other (a mod's file holds only its "
               "own).\n",
               file);
    const auto flag = [](uint32_t on) { return on ? "true" : "false"; };
    for (const PropsPlace& place : plan->places) {
        for (const PropsGroup& group : place.groups) {
            std::fprintf(file, "\n# \"%s\" group %d: %d props, %d shared asset(s), combined model %u bytes, ",
                         group.mod_name.c_str(), group.number, static_cast<int32_t>(group.props.size()),
                         static_cast<int32_t>(group.assets.size()), group.model_size);
            if (group.placement >= 0) std::fprintf(file, "placement %d, model id %u\n", group.placement, group.model_id);
            else std::fputs("not placed (see the Mods tab)\n", file);
            for (int32_t asset : group.assets) {
                // Props refer to a shared asset by its index in the plan, so counting equal
                // indices tells how often this group uses it.
                const int32_t uses = static_cast<int32_t>(std::count_if(
                    group.props.begin(), group.props.end(), [&](const PropRecord& p) { return p.asset == asset; }));
                std::fprintf(file, "#   asset %s: %d prop(s)\n", plan->assets[static_cast<size_t>(asset)].text.c_str(),
                             uses);
            }
            std::fprintf(file, "[props.%s.%d]\n", kind_word(place.kind), place.id);
            std::fprintf(file, "group.%d.place = %d\ngroup.%d.show = [%s, %s, %s]\ngroup.%d.fog = %s\ngroup.%d.shadow = %s\n",
                         group.number, group.placement, group.number, flag(group.show[0]), flag(group.show[1]),
                         flag(group.show[2]), group.number, flag(group.fog), group.number, flag(group.shadow));
            for (const PropRecord& p : group.props) {
                const int32_t n = p.number;
                std::fprintf(file, "prop.%d.asset = \"%s\"\n", n, plan->assets[static_cast<size_t>(p.asset)].text.c_str());
                // A negative part means none was chosen. The key is then left out, as an entry
                // accepts only 0 and up.
                if (p.part >= 0) std::fprintf(file, "prop.%d.part = %d\n", n, p.part);
                std::fprintf(file,
                             "prop.%d.pos = [%g, %g, %g]\nprop.%d.rot = [%g, %g, %g]\nprop.%d.scale = [%g, %g, %g]\n"
                             "prop.%d.group = %d\n",
                             n, p.pos[0], p.pos[1], p.pos[2], n, p.rot[0], p.rot[1], p.rot[2], n, p.scale[0], p.scale[1],
                             p.scale[2], n, p.group);
            }
        }
    }
}

// Has to be called repeatedly while the map runs, since it acts on the hour at the time of the
// call.
void props_update_visibility() {
    props_trace();
    scene_anim_trace();
    if (!g_plan || game_current_scene() != kSceneMap) {
        // The marks are dropped without touching the slots, so a mark from one visit to the map
        // cannot act on a model loaded later.
        std::memset(g_hidden_marks, 0, sizeof g_hidden_marks);
        return;
    }
    const int32_t when = time_of_day(map_get_state().clock[1]);
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        // Placement i is held in model slot 20 + i, so placement 3 is slot 23.
        const int32_t slot = kSceneSlotFirst + i;
        // The slot keeps the id in 16 bits: ids past 32767 come back negative.
        const uint32_t id = static_cast<uint16_t>(model_slot_get_id(slot));
        const PropsPlace* place = nullptr;
        const PropsGroup* group = id >= kPropsModelIdFirst ? props_group_find(id, &place) : nullptr;
        // Slots with other models, and groups of arenas, are left alone, and an old mark for the
        // slot is cleared.
        if (group == nullptr || place->kind != kPropsStage) {
            g_hidden_marks[i] = 0;
            continue;
        }
        if (!group->show[when]) {
            // A model that is already invisible gets no mark, so one hidden by other code is not
            // shown by the branch below when its hour comes.
            if (model_is_visible(slot)) {
                model_set_visible(slot, 0);
                g_hidden_marks[i] = 1;
            }
        } else if (g_hidden_marks[i]) {
            model_set_visible(slot, 1);
            g_hidden_marks[i] = 0;
        }
    }
}
