// The props plan of a merged data: props gathered into groups per place, their
// assets inspected once, the per-place limits, each group's combined model, and
// the placements the groups take in their place's scene. Main thread only;
// props_group_model_build also runs on the disc worker (it reads only the plan).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port/core/src/gamedata/texture_refs.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/props.h"

namespace {

// Turns the props edits into a plan, then fits that plan into a scene. props_plan_build collects
// the edits into one list per mod and place, spreads the props over groups, and has check_place
// drop what breaks a limit and build each group's model once to learn its size. Later
// props_place_groups gives the built groups a placement, a model id and room in the scene buffer.
// Refusals go through Sink and cost only the prop or group concerned. The next model id and the
// scene budget are plain globals without a lock.
constexpr uint32_t kOneMeshJoints = 8;
constexpr int32_t kArenaScreens = 10;
constexpr int32_t kArenaScreensPlacement = 2;
constexpr int32_t kArenaHiddenPlacement = 19;
constexpr uint32_t kMegabyte = 0x100000;

uint32_t g_next_model_id = kPropsModelIdFirst;
uint32_t g_scene_budget = kSceneBufferBytes;

const char* kind_word(int32_t kind) { return kind == kPropsArena ? "arena" : "stage"; }

// Rounds up to the next multiple of kScenePieceAlign. With an alignment of 32, 33 gives 64 and 64
// stays 64. The sum is done in 64 bits so that a size near the 32-bit limit does not wrap before
// the division.
uint32_t round32(uint64_t n) { return static_cast<uint32_t>((n + kScenePieceAlign - 1) / kScenePieceAlign * kScenePieceAlign); }

// Hands each message to the caller's callback, or prints it when there is none and resolving is
// not quiet. Text longer than the buffer is cut.
struct Sink {
    PropsSinkFn fn;
    void* context;
    // The format attribute counts the hidden this pointer as argument 1, so format is 4 and the
    // variable arguments start at 5.
    [[gnu::format(printf, 4, 5)]] void say(int32_t mod, int32_t severity, const char* format, ...) const {
        char text[700];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (fn) fn(context, mod, severity, text);
        else if (!mods_resolve_quiet()) std::printf("[props] %s\n", text);
    }
};

// One mod's props for one place, before grouping. They wait here because a prop's group is only
// certain once all its edits have been applied.
struct PropList {
    int32_t kind, id, mod;
    std::string mod_name;
    std::vector<PropRecord> props;
};

// Finds the place or appends an empty one. The reference points into plan.places, so a later call
// that appends can invalidate it.
PropsPlace& place_of(PropsPlan& plan, int32_t kind, int32_t id) {
    for (PropsPlace& place : plan.places)
        if (place.kind == kind && place.id == id) return place;
    plan.places.push_back(PropsPlace{});
    plan.places.back().kind = kind;
    plan.places.back().id = id;
    return plan.places.back();
}

// Finds or appends a group by mod and number, so two mods that both use group 1 get separate
// groups. The reference lasts only until the next append to place.groups.
PropsGroup& group_of(PropsPlace& place, int32_t mod, const char* mod_name, int32_t number) {
    for (PropsGroup& group : place.groups)
        if (group.mod == mod && group.number == number) return group;
    place.groups.push_back(PropsGroup{});
    PropsGroup& group = place.groups.back();
    group.mod = mod;
    group.mod_name = mod_name ? mod_name : "";
    group.number = number;
    return group;
}

// Returns an index rather than a pointer, because plan.assets can move as it grows. A text that
// does not resolve gives -1 and adds nothing; props_plan_build later reports the prop.
int32_t plan_asset(PropsPlan& plan, const std::string& text) {
    for (size_t i = 0; i < plan.assets.size(); ++i)
        if (plan.assets[i].text == text) return static_cast<int32_t>(i);
    PropAssetRef asset;
    char message[300];
    if (props_asset_resolve(text.c_str(), &asset, message, sizeof message) == 0) return -1;
    // The search above compares texts, so a file asset is stored under the edit's own text for the
    // next prop to find it.
    if (asset.file) asset.text = text;
    plan.assets.push_back(std::move(asset));
    return static_cast<int32_t>(plan.assets.size() - 1);
}

// Each edit sets one member and leaves the others as they are, so when two edits name the same
// member the later one wins.
void apply_member(PropRecord& prop, const ModDataEdit& e, PropsPlan& plan) {
    switch (e.props_member) {
    case kPropAsset: prop.asset = plan_asset(plan, e.text); break;
    case kPropPart: prop.part = static_cast<int32_t>(e.value); break;
    case kPropPos: std::copy(e.props_values, e.props_values + 3, prop.pos); break;
    case kPropRot: std::copy(e.props_values, e.props_values + 3, prop.rot); break;
    case kPropScale: std::copy(e.props_values, e.props_values + 3, prop.scale); break;
    case kPropGroup: prop.group = static_cast<int32_t>(e.value); break;
    default: break;
    }
}

void apply_group_member(PropsGroup& group, const ModDataEdit& e) {
    switch (e.props_member) {
    // A negative place means that props_place_groups picks the first free placement.
    case kGroupPlace: group.place = static_cast<int32_t>(e.value); break;
    case kGroupReplace: group.replace = e.value != 0; break;
    case kGroupShow:
        for (int32_t i = 0; i < 3; ++i) group.show[i] = e.props_values[i] != 0.0f;
        break;
    case kGroupFog: group.fog = e.value != 0; break;
    case kGroupShadow: group.shadow = e.value != 0; break;
    default: break;
    }
}

// Inspects an asset once for the plan; a file's texture references are filled then, on the main thread.
bool asset_ready(PropAssetRef& asset, const char* place, const PropRecord& prop, int32_t mod, const Sink& sink) {
    // An asset that failed inspection is reported for the first prop that used it; later props are
    // dropped without a message. A failed read leaves state at 0, so the next prop tries again.
    if (asset.state < 0) return false;
    if (asset.state > 0) return true;
    std::vector<uint8_t> bytes = props_asset_read(asset);
    if (bytes.empty()) {
        sink.say(mod, kModRefused, "%s.prop.%d: cannot read %s; the prop is left out", place, prop.number,
                 asset.text.c_str());
        return false;
    }
    char reason[300] = {};
    if (!prop_asset_inspect(bytes.data(), bytes.size(), &asset.info, reason, sizeof reason)) {
        asset.state = -1;
        sink.say(mod, kModRefused, "%s.prop.%d: %s: %s; the prop is left out", place, prop.number, asset.text.c_str(),
                 reason);
        return false;
    }
    asset.state = 1;
    if (!mods_resolve_quiet())
        std::printf("[props] asset %s: %d model set(s), %d joints, %d meshes (%u display-list bytes), animation set "
                    "%d, %d animation(s) naming a joint, refs %d\n",
                    asset.text.c_str(), asset.info.model_sets, asset.info.joints, asset.info.meshes,
                    asset.info.display_list_bytes, asset.info.anim_set, asset.info.joint_anims, asset.info.refs);
    if (!asset.file) return true;
    // A failed fill still returns true. The error is kept in the asset, and
    // props_group_model_build then refuses the whole group with it. On success the bytes become
    // shared and const, so builds can read them without a copy.
    if (texref_fill(bytes.data(), bytes.size(), asset.text.c_str(), reason, sizeof reason) >= 0)
        asset.filled = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    else
        asset.fill_error = reason;
    return true;
}

// Running totals over all groups of one place, so what one mod's props use is no longer there for
// the mods after it.
struct Counters {
    int32_t props = 0, monsters = 0, meshes = 0, joints = 0;
    uint64_t display_lists = 0;
};

// Reports the first limit the prop would break and changes no counter; the caller adds the costs
// once the prop is kept. The prop counts are tested before adding, hence >=, while the other sums
// already include the new prop, hence >. A prop that lands exactly on a limit still fits.
bool within_limits(const Counters& c, int32_t meshes, int32_t joints, uint64_t dl, bool monster, const char* place,
                   const PropRecord& prop, int32_t mod, const Sink& sink) {
    if (c.props >= kPropsPerPlace)
        sink.say(mod, kModRefused, "%s.prop.%d: the place already has %d props, the limit; the prop is left out", place,
                 prop.number, kPropsPerPlace);
    else if (monster && c.monsters >= kMonsterPropsPerPlace)
        sink.say(mod, kModRefused, "%s.prop.%d: the place already has %d monster props, the limit; the prop is left out",
                 place, prop.number, kMonsterPropsPerPlace);
    else if (c.meshes + meshes > kPropMeshesPerPlace || c.joints + joints > kPropJointsPerPlace)
        sink.say(mod, kModRefused,
                 "%s.prop.%d: the place's props would pass %d meshes or %d joints (the frame time and the game's heap); "
                 "the prop is left out",
                 place, prop.number, kPropMeshesPerPlace, kPropJointsPerPlace);
    else if (c.display_lists + dl > kPropDisplayListBytesPerPlace)
        sink.say(mod, kModRefused,
                 "%s.prop.%d: the place's props would pass %u MB of display lists (the geometry drawn every frame); the "
                 "prop is left out",
                 place, prop.number, static_cast<uint32_t>(kPropDisplayListBytesPerPlace / kMegabyte));
    else
        return true;
    return false;
}

void check_place(PropsPlan& plan, PropsPlace& place, const Sink& sink) {
    // This order decides who gets room first: lower mod index, then lower group number. It stays
    // in place.groups, so props_place_groups hands out placements in the same order.
    std::stable_sort(place.groups.begin(), place.groups.end(), [](const PropsGroup& a, const PropsGroup& b) {
        return a.mod != b.mod ? a.mod < b.mod : a.number < b.number;
    });
    char name[32];
    std::snprintf(name, sizeof name, "props.%s.%d", kind_word(place.kind), place.id);
    Counters c;
    for (PropsGroup& group : place.groups) {
        std::vector<PropRecord> kept;
        for (const PropRecord& prop : group.props) {
            PropAssetRef& asset = plan.assets[static_cast<size_t>(prop.asset)];
            if (!asset_ready(asset, name, prop, group.mod, sink)) continue;
            int32_t meshes = asset.info.meshes, joints = asset.info.joints;
            uint64_t dl = asset.info.display_list_bytes;
            // A prop that names one part is charged for that part alone. From an asset with 40
            // meshes it costs 1 mesh, 8 joints and the part's own display-list bytes.
            if (prop.part >= 0) {
                const std::vector<uint8_t> bytes = props_asset_read(asset);
                // Preset because prop_part_check, which would fill in the reason, is not called
                // when the read gave no bytes.
                char reason[300] = "cannot read it";
                uint32_t part_dl = 0;
                if (bytes.empty() ||
                    !prop_part_check(bytes.data(), bytes.size(), prop.part, &part_dl, reason, sizeof reason)) {
                    sink.say(group.mod, kModRefused, "%s.prop.%d: %s, part %d: %s; the prop is left out", name,
                             prop.number, asset.text.c_str(), prop.part, reason);
                    continue;
                }
                meshes = 1;
                joints = kOneMeshJoints;
                dl = part_dl;
            }
            // A prop left out here adds nothing to the totals, so a smaller one after it may still
            // fit.
            if (!within_limits(c, meshes, joints, dl, asset.monster != 0, name, prop, group.mod, sink)) continue;
            ++c.props;
            c.monsters += asset.monster != 0;
            c.meshes += meshes;
            c.joints += joints;
            c.display_lists += dl;
            kept.push_back(prop);
        }
        group.props = std::move(kept);
        if (group.props.empty()) {
            // An empty group gets a warning only if it asked for a placement or a replacement.
            // Other settings on an empty group pass without a message.
            if (group.place >= 0 || group.replace)
                sink.say(group.mod, kModWarning, "%s.group.%d has no props; it takes no placement", name, group.number);
            continue;
        }
        // Lists each asset once, in order of first use: props with assets 4, 7, 4 give {4, 7}.
        // props_group_model_build looks its indices up in this list, so it must be complete before
        // the call below.
        for (const PropRecord& prop : group.props)
            if (std::find(group.assets.begin(), group.assets.end(), prop.asset) == group.assets.end())
                group.assets.push_back(prop.asset);
        char reason[300] = {};
        // Built here to prove that it can be built and to learn its size. The bytes are dropped at
        // the end of the loop pass; model_size is what props_place_groups budgets with.
        const std::vector<uint8_t> model = props_group_model_build(plan, place, group, reason, sizeof reason);
        if (model.empty()) {
            sink.say(group.mod, kModRefused, "%s.group.%d: the combined model cannot be built (%s); the group is left out",
                     name, group.number, reason);
            continue;
        }
        group.model_size = static_cast<uint32_t>(model.size());
        // Set only after a successful build; props_place_groups skips groups without it.
        group.built = 1;
        const int32_t props = static_cast<int32_t>(group.props.size());
        const int32_t assets = static_cast<int32_t>(group.assets.size());
        if (!mods_resolve_quiet())
            std::printf("[props] %s group %d (\"%s\"): %d prop%s from %d asset%s (each read once), a combined model of "
                        "%u bytes\n",
                        name, group.number, group.mod_name.c_str(), props, props == 1 ? "" : "s", assets,
                        assets == 1 ? "" : "s", group.model_size);
    }
    place.display_list_bytes = c.display_lists;
}

}  // namespace

// The caller owns the returned plan and releases it with props_plan_free. A null usable accepts
// every edit; otherwise it can turn edits down by mod and place.
PropsPlan* props_plan_build(const ModData* data, PropsSinkFn sink_fn, void* context, PropsPlaceFn usable) {
    auto* plan = new PropsPlan;
    const Sink sink{sink_fn, context};
    std::vector<PropList> lists;
    for (int32_t n = 0; n < moddata_count(data); ++n) {
        int32_t mod = -1;
        const char* mod_name = nullptr;
        const ModDataEdit& e = *moddata_item(data, n, &mod, &mod_name);
        if (e.kind != kEditProps) continue;
        if (usable != nullptr && !usable(context, mod, e.props_place_kind, e.props_place_id)) continue;
        // Group members are told from prop members by their value, so every group member must stay
        // at or above kGroupPlace in the enum. For these edits props_index is a group number, for
        // the others a prop number.
        if (e.props_member >= kGroupPlace) {
            apply_group_member(group_of(place_of(*plan, e.props_place_kind, e.props_place_id), mod, mod_name,
                                        e.props_index),
                               e);
            continue;
        }
        // Lists are kept apart by mod, so prop 3 of one mod and prop 3 of another are two props.
        auto list = std::find_if(lists.begin(), lists.end(), [&](const PropList& l) {
            return l.kind == e.props_place_kind && l.id == e.props_place_id && l.mod == mod;
        });
        if (list == lists.end())
            list = lists.insert(lists.end(), PropList{e.props_place_kind, e.props_place_id, mod, mod_name, {}});
        auto prop = std::find_if(list->props.begin(), list->props.end(),
                                 [&](const PropRecord& p) { return p.number == e.props_index; });
        // The first edit for a number creates the record and later ones fill it in: an asset edit
        // and a position edit for prop 3 give one prop.
        if (prop == list->props.end()) {
            prop = list->props.insert(list->props.end(), PropRecord{});
            prop->number = e.props_index;
        }
        apply_member(*prop, e, *plan);
    }
    for (PropList& list : lists) {
        // Sorting by number makes the order in which props meet the limits independent of the
        // order of the edits.
        std::stable_sort(list.props.begin(), list.props.end(),
                         [](const PropRecord& a, const PropRecord& b) { return a.number < b.number; });
        for (const PropRecord& prop : list.props) {
            // Must be dropped here, because check_place uses the asset index on plan.assets
            // without testing it.
            if (prop.asset < 0) {
                sink.say(list.mod, kModWarning, "props.%s.%d.prop.%d has no usable asset; the prop is left out",
                         kind_word(list.kind), list.id, prop.number);
                continue;
            }
            // The group reference is used at once and not kept, since the next prop may append a
            // place or group and move them.
            group_of(place_of(*plan, list.kind, list.id), list.mod, list.mod_name.c_str(), prop.group)
                .props.push_back(prop);
        }
    }
    // Runs after all props are spread out, because the limits count the props of every mod in the
    // place together.
    for (PropsPlace& place : plan->places) check_place(*plan, place, sink);
    return plan;
}

int32_t props_plan_place_count(const PropsPlan* plan) { return plan ? static_cast<int32_t>(plan->places.size()) : 0; }

// The index is not checked: it must be from 0 to props_plan_place_count - 1, on a plan that is not
// null.
void props_plan_place_key(const PropsPlan* plan, int32_t i, int32_t* kind, int32_t* id) {
    const PropsPlace& place = plan->places[static_cast<size_t>(i)];
    *kind = place.kind;
    *id = place.id;
}

// Returns 1 when props may use placement m. reason may be null; otherwise it receives the
// explanation, or null when the placement is allowed. id is the place itself and like the arena it
// behaves like: an arena 30 that behaves like 14 loses placements 0 and 1 but keeps 2.
int props_placement_allowed(int32_t kind, int32_t id, int32_t like, int32_t m, const char** reason) {
    const char* why = nullptr;
    if (kind == kPropsStage) {
        // On a map this leaves placements 0 to 8 and 18.
        if (m > 8 && m != 18) why = "on a map placement 9 is the sky, 10 to 17 the base models and 19 the pointer";
    } else if (m == kArenaHiddenPlacement) {
        why = "a battle always hides placement 19";
    } else if (id == kArenaScreens && m == kArenaScreensPlacement) {
        // The screens are arena 10's own model (drawn by its model id): an arena that only
        // behaves like 10 has no screens there.
        why = "arena 10's placement 2 holds its screens (model id 10000, drawn as quads)";
    } else if ((like == 14 || like == 17 || like == 18) && m <= 1) {
        why = "placements 0 and 1 take the God-summon tint in this arena";
    }
    if (reason) *reason = why;
    return why == nullptr;
}

// Copies the place's scenery from in to out and adds the built groups to it, then writes the
// offsets. Returns 1 if at least one group was placed. Results of an earlier call are reset first,
// so the same plan can be placed again with other scenery.
int props_place_groups(PropsPlan* plan, int32_t index, int32_t like, const SceneSource in[kSceneryPieces],
                       SceneSource out[kSceneryPieces], uint32_t offsets[kSceneOffsetCount], PropsSinkFn sink_fn,
                       void* context) {
    const Sink sink{sink_fn, context};
    PropsPlace& place = plan->places[static_cast<size_t>(index)];
    char name[32];
    std::snprintf(name, sizeof name, "props.%s.%d", kind_word(place.kind), place.id);
    int32_t taken_by[kSceneryPieces];
    uint64_t running = 0;
    for (int32_t i = 0; i < kSceneryPieces; ++i) {
        out[i] = in[i];
        taken_by[i] = -1;
        // Sizes are summed after rounding, because that is the room each piece takes up in the
        // offsets below.
        if (in[i].piece.kind != kPieceNone) running += round32(in[i].piece.size);
    }
    place.placed = 0;
    for (size_t g = 0; g < place.groups.size(); ++g) {
        PropsGroup& group = place.groups[g];
        group.placement = -1;
        if (!group.built) continue;
        int32_t m = group.place;
        uint64_t given_back = 0;
        if (m >= 0) {
            const char* reason = nullptr;
            if (!props_placement_allowed(place.kind, place.id, like, m, &reason)) {
                sink.say(group.mod, kModRefused, "%s.group.%d.place = %d: %s; the group is left out", name,
                         group.number, m, reason);
                continue;
            }
            // taken_by holds the index of the group that was placed there, or -1. A group that was
            // refused never claims its placement, so the next group asking for it can still get
            // it.
            if (taken_by[m] >= 0) {
                const PropsGroup& first = place.groups[static_cast<size_t>(taken_by[m])];
                sink.say(-1, kModWarning,
                         "%s: \"%s\" group %d and \"%s\" group %d both ask for placement %d; the second takes the first "
                         "free placement",
                         name, first.mod_name.c_str(), first.number, group.mod_name.c_str(), group.number, m);
                m = -1;
            } else if (in[m].piece.kind != kPieceNone) {
                if (!group.replace) {
                    sink.say(group.mod, kModRefused,
                             "%s.group.%d.place = %d holds a piece of the place; set group.%d.replace = true to put the "
                             "props there instead, or leave place out for a free placement; the group is left out",
                             name, group.number, m, group.number);
                    continue;
                }
                // Rounded the same way as in the running total, so the replaced piece's room is
                // given back exactly.
                given_back = round32(in[m].piece.size);
            }
        }
        if (m < 0) {
            // Takes the lowest placement that is empty in out and allowed. It never removes a
            // piece of the place, even for a group with replace set.
            for (int32_t i = 0; i < kSceneryPieces && m < 0; ++i)
                if (taken_by[i] < 0 && out[i].piece.kind == kPieceNone &&
                    props_placement_allowed(place.kind, place.id, like, i, nullptr))
                    m = i;
            if (m < 0) {
                sink.say(group.mod, kModRefused,
                         "%s.group.%d: the place has no free placement left (each group fills one); the group is left out",
                         name, group.number);
                continue;
            }
        }
        // With an alignment of 32, a running total of 960, a new model of 200 bytes (224) and a
        // replaced piece of 100 bytes (128) give 960 + 224 - 128 = 1056.
        const uint64_t after = running + round32(group.model_size) - given_back;
        if (after > g_scene_budget) {
            sink.say(group.mod, kModRefused,
                     "%s.group.%d: the place's scenery would pass the scene buffer (%u of %u bytes); the group is left "
                     "out",
                     name, group.number, static_cast<uint32_t>(std::min<uint64_t>(after, UINT32_MAX)), g_scene_budget);
            continue;
        }
        if (given_back && !mods_resolve_quiet())
            std::printf("[props] %s group %d (\"%s\") replaces the piece of placement %d\n", name, group.number,
                        group.mod_name.c_str(), m);
        // Nothing is recorded before this point, so a group refused above leaves the total, the
        // placements and out unchanged.
        taken_by[m] = static_cast<int32_t>(g);
        group.placement = m;
        // Each placing takes a new id, even for a group that was placed before.
        group.model_id = props_model_id_next();
        // Cleared first so that no field of a replaced piece's source is left behind.
        out[m] = SceneSource{};
        out[m].piece.kind = kPieceProps;
        out[m].piece.size = group.model_size;
        out[m].mod = group.mod;
        out[m].model_id = group.model_id;
        running = after;
        place.placed = 1;
    }
    // Each offset is the end of the piece before it, and an empty placement has no length. With an
    // alignment of 32, sizes 100, none and 40 give 0, 128, 128, 192. The last entry written is the
    // total size.
    offsets[0] = 0;
    for (int32_t i = 0; i < kSceneryPieces; ++i)
        offsets[i + 1] = offsets[i] + (out[i].piece.kind != kPieceNone ? round32(out[i].piece.size) : 0);
    std::memcpy(place.offsets, offsets, sizeof place.offsets);
    return place.placed;
}

void props_plan_free(PropsPlan* plan) { delete plan; }

// Hands out ids from kPropsModelIdFirst to kPropsModelIdLast inclusive, then starts over, so an id
// can come back after a full round.
uint32_t props_model_id_next() {
    const uint32_t id = g_next_model_id;
    g_next_model_id = id >= kPropsModelIdLast ? kPropsModelIdFirst : id + 1;
    return id;
}

// Zero restores the default size. The new limit counts from the next props_place_groups call;
// groups already placed are not checked again.
void props_scene_buffer_limit_set(uint32_t bytes) { g_scene_budget = bytes ? bytes : kSceneBufferBytes; }
