/*
 * Inspects model archives and merges several of them, placed as props, into one new archive. An
 * archive is first opened and checked by open_prop; a bounded walk then counts its joints and
 * meshes and records the path to a wanted mesh. A build copies each asset's data once into a
 * growing data section, moves its pointers by the copy's base, and adds new joints, model sets and
 * tables that point into those copies. Positions are kept as offsets from the start of a data
 * section, with -1 for null, and relocations are collected as pointers are written. The file is
 * laid out last, when all sizes are known.
 */
#include "port/src/gamedata/prop_archive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "port/core/src/gamedata/archive_view.h"

namespace {

constexpr uint32_t kSceneDataBytes = 16;
constexpr uint32_t kModelSetBytes = 16;
constexpr uint32_t kAnimJointBytes = 20;
constexpr uint32_t kMatAnimJointBytes = 12;
constexpr uint32_t kShapeAnimJointBytes = 12;
constexpr uint32_t kDObjBytes = 16;
constexpr uint32_t kMatAnimBytes = 16;
constexpr uint32_t kShapeAnimDObjBytes = 8;
constexpr uint32_t kTransformBytes = 36;
constexpr int32_t kAnimIndices = 9;
constexpr int32_t kAnimKinds = 3;  // joint, material and shape animation

constexpr uint32_t kJointNotAlone = 0x5020;      // instance, particle or spline
constexpr uint32_t kJointIk = 0x600000;
// Cleared from the joints above a part in copy_part, while the joint that holds the mesh keeps its
// flags as they are.
constexpr uint32_t kJointPathFlagsCleared = 0x1C0000;
constexpr uint32_t kPlacementJointFlags = 0x70000000;
// Mask for the binding bits of a shape's flags; the value below is one of the results compared
// after masking.
constexpr uint16_t kShapeBinding = 0x3000;
constexpr uint16_t kShapeEnvelope = 0x2000;

// An opened asset: the view of its bytes and the offsets of its scene_data and model sets, all
// relative to the asset's own data section. After open_prop succeeds there is at least one model
// set.
struct PropArchive {
    ArchiveView view;
    uint32_t scene_data = 0;
    int32_t model_set_count = 0;
    uint32_t model_sets[kPropMaxModelSets] = {};
};

// Fills the archive record or writes the reason for refusal. The checks go from the header
// inwards, because each one relies on the sizes and tables accepted before it.
bool open_prop(PropArchive& a, const uint8_t* bytes, size_t size, char* message, size_t message_size) {
    ArchiveView& v = a.view;
    switch (archive_view_open(v, bytes, size)) {
    case ArchiveViewStatus::kTooSmall:
        std::snprintf(message, message_size, "not an SBL archive (%u bytes)",
                      bytes == nullptr ? 0u : static_cast<unsigned>(size));
        return false;
    case ArchiveViewStatus::kBadHeader:
        std::snprintf(message, message_size,
                      "not a big-endian SBL archive (header: file size 0x%X, data 0x%X, %u relocations)", v.file_size,
                      v.data_size, v.reloc_count);
        return false;
    case ArchiveViewStatus::kOk:
        break;
    }
    if (v.extern_count > 0) {
        std::snprintf(message, message_size, "the archive names %u external symbol(s); a prop must stand alone",
                      v.extern_count);
        return false;
    }
    const uint8_t* table = v.data + v.data_size;
    for (uint32_t i = 0; i < v.reloc_count; ++i) {
        const uint32_t entry = platform::load_be32(table + 4 * i);
        // The sum is widened to 64 bits so that an entry near UINT32_MAX cannot wrap past the
        // test. With 0x100 bytes of data, entry 0xFC passes, 0x100 is out of range and 0xFE is not
        // word-aligned.
        if (entry % 4 != 0 || uint64_t{entry} + 4 > v.data_size) {
            std::snprintf(message, message_size, "relocation %u points outside the data", i);
            return false;
        }
    }
    const int64_t scene = archive_view_public(v, "scene_data");
    if (scene < 0 || uint64_t(scene) + kSceneDataBytes > v.data_size) {
        std::snprintf(message, message_size, "the archive has no scene_data (a model archive of the disc's kind)");
        return false;
    }
    a.scene_data = static_cast<uint32_t>(scene);
    const int64_t models = v.pointer(a.scene_data);
    // The table of model sets ends at the first null or out-of-range pointer, or at
    // kPropMaxModelSets. A bad later entry therefore shortens the list, and the archive is refused
    // just when the list is empty.
    for (int32_t i = 0; models >= 0 && i < kPropMaxModelSets; ++i) {
        const int64_t set = v.pointer(static_cast<uint32_t>(models) + 4 * i);
        if (set < 0 || uint64_t(set) + kModelSetBytes > v.data_size) break;
        a.model_sets[a.model_set_count++] = static_cast<uint32_t>(set);
    }
    if (a.model_set_count == 0) {
        std::snprintf(message, message_size, "the archive's scene_data has no model set");
        return false;
    }
    return true;
}

// Address of a field inside a record. The offset must already be known not to be -1, since the
// cast would turn that into a huge offset.
uint32_t at(int64_t offset, uint32_t plus) { return static_cast<uint32_t>(offset) + plus; }

// One joint on the way from a tree's root to a mesh. The child index counts siblings from 0, and
// lets copy_anim_path find the same place in an animation tree, whose nodes hold no reference to
// the joint.
struct PathStep {
    uint32_t joint;
    int32_t child_index;
};

// Where a wanted part was met. The part number counts meshes over the whole archive, but
// mesh_index counts from 0 within the holding joint; the path includes that joint as its last
// step.
struct PartRecord {
    bool found = false;
    int32_t model_set = 0;
    std::vector<PathStep> path;
    int32_t mesh_index = 0;
    uint32_t dobj = 0;
    uint32_t display_list_bytes = 0;
};

// Walks the joint trees of every model set, counting joints, meshes and their
// display lists, and takes the part record when it meets the wanted mesh.
struct JointWalk {
    const ArchiveView& v;
    int64_t wanted = -1;
    // Joints, meshes and shapes draw on this one budget, shared by all model sets, so data whose
    // links form a loop still ends the walk.
    uint32_t visits = 0;
    int32_t model_set = 0;
    std::vector<PathStep> path;
    PropAssetInfo info{};
    uint64_t display_list_bytes = 0;
    PartRecord part;

    explicit JointWalk(const ArchiveView& view) : v(view) {}

    // Returns false if the joint is refused for depth, budget or range. The refusal comes before
    // the push, so the path needs no undoing then.
    bool visit(uint32_t joint, int32_t child_index) {
        if (path.size() >= static_cast<size_t>(kPropMaxPathJoints) || visits >= kPropMaxVisits ||
            uint64_t{joint} + kJointBytes > v.data_size)
            return false;
        ++visits;
        path.push_back({joint, child_index});
        ++info.joints;
        const uint32_t flags = v.word(joint + 4);
        if ((flags & kJointInstance) != 0 || v.pointer(joint + 60) >= 0) info.refs = 1;
        // With this flag set, the word at +16 is not followed as a list of meshes.
        if ((flags & kJointNoMeshes) == 0) {
            int32_t index = 0;
            for (int64_t d = v.pointer(joint + 16); d >= 0 && visits < kPropMaxVisits; d = v.pointer(at(d, 4))) {
                ++visits;
                uint64_t bytes = 0;
                for (int64_t p = v.pointer(at(d, 12)); p >= 0 && visits < kPropMaxVisits; p = v.pointer(at(p, 4))) {
                    ++visits;
                    // The display list's length is stored in units of 32 bytes: a stored 0x10
                    // means 512 bytes.
                    bytes += 32u * v.half(at(p, 14));
                    if ((v.half(at(p, 12)) & kShapeBinding) == kShapeEnvelope) info.refs = 1;
                }
                const auto mesh_bytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
                // info.meshes is still the number of meshes met earlier, so it is this mesh's part
                // number. The default wanted of -1 matches none. Copying the path here matters, as
                // the live one shrinks again when the walk returns.
                if (info.meshes == wanted) {
                    part.found = true;
                    part.model_set = model_set;
                    part.path = path;
                    part.mesh_index = index;
                    part.dobj = static_cast<uint32_t>(d);
                    part.display_list_bytes = mesh_bytes;
                }
                display_list_bytes += mesh_bytes;
                ++info.meshes;
                ++index;
            }
        }
        // An instance joint is counted, but its child link is not followed: it refers to a joint
        // elsewhere, which does not belong to this tree.
        if ((flags & kJointInstance) == 0) {
            int32_t c = 0;
            // A refused child ends its siblings too: a looping sibling chain at the depth
            // limit would otherwise be walked without a visit ever being counted.
            for (int64_t child = v.pointer(joint + 8); child >= 0; child = v.pointer(at(child, 12)), ++c)
                if (!visit(static_cast<uint32_t>(child), c)) break;
        }
        // Restores the path to the parent's before the next sibling is visited.
        path.pop_back();
        return true;
    }

    // Part numbers run on from set to set: if set 0 has 4 meshes, part 4 is the first mesh of set
    // 1. The loop counter is the member itself, so that visit can record which set a part came
    // from.
    void run(const PropArchive& a) {
        for (model_set = 0; model_set < a.model_set_count; ++model_set) {
            const int64_t root = v.pointer(a.model_sets[model_set]);
            if (root >= 0) visit(static_cast<uint32_t>(root), 0);
        }
        info.model_sets = a.model_set_count;
        info.display_list_bytes = static_cast<uint32_t>(std::min<uint64_t>(display_list_bytes, UINT32_MAX));
    }
};

// Entry i of a null-ended table of pointers; -1 when the table ends before it.
int64_t table_entry(const ArchiveView& v, int64_t table, int32_t i) {
    int64_t entry = -1;
    // Reads every entry from 0 up to i instead of jumping to i, because a null before it ends the
    // table and the words behind that null may be other data.
    for (int32_t k = 0; table >= 0 && k <= i; ++k) {
        entry = v.pointer(at(table, 4 * k));
        if (entry < 0) return -1;
    }
    return table >= 0 ? entry : -1;
}

// The model set's words at +4, +8 and +12 hold the tables for joint, material and shape animation,
// in the order of the kind number.
int64_t anim_table(const ArchiveView& v, uint32_t model_set, int32_t kind) {
    return v.pointer(model_set + 4 + 4 * static_cast<uint32_t>(kind));
}

// The animation searches share one bound on visits over the whole search.
struct AnimSearch {
    const ArchiveView& v;
    uint32_t visits = 0;
    bool any = false;  // whether an animation description was met for this index
    float largest = 0;
    int32_t joint_anims = 0;

    explicit AnimSearch(const ArchiveView& view) : v(view) {}

    bool step() { return visits++ < kPropMaxVisits; }
    // Takes the float at +4 as the animation's end and keeps the largest. The first description
    // after a reset of any replaces the old value, so nothing carries over from the index searched
    // before.
    void description(int64_t aobj) {
        if (aobj < 0) return;
        const float end = v.f32(at(aobj, 4));
        if (!any || end > largest) largest = end;
        any = true;
    }
    // A chain through +0 whose descriptions lie at +desc.
    bool chain(int64_t node, uint32_t desc) {
        // This local hides the member of the same name. It tells whether the chain had a node at
        // all, even one without a description, and material relies on that to skip the render
        // branch.
        bool any = false;
        for (; node >= 0 && step(); node = v.pointer(at(node, 0))) {
            description(v.pointer(at(node, desc)));
            any = true;
        }
        return any;
    }
    // For each node the sources are tried in order: its own description at +4, then the chain at
    // +8, then the render animation at +12. The first one present is used and the others are not
    // looked at.
    void material(int64_t matanim) {
        for (; matanim >= 0 && step(); matanim = v.pointer(at(matanim, 0))) {
            const int64_t own = v.pointer(at(matanim, 4));
            if (own >= 0) {
                description(own);
                continue;
            }
            if (chain(v.pointer(at(matanim, 8)), 8)) continue;
            const int64_t render = v.pointer(at(matanim, 12));
            if (render < 0) continue;
            const int64_t channels = v.pointer(at(render, 0));
            // The list at +0 of the render record takes precedence; the one at +4 is searched when
            // the first is null.
            chain(channels >= 0 ? channels : v.pointer(at(render, 4)), 4);
        }
    }
    void shape(int64_t entry) {
        for (; entry >= 0 && step(); entry = v.pointer(at(entry, 0))) chain(v.pointer(at(entry, 4)), 4);
    }
    // Siblings are followed by the loop and children by recursion, so a long sibling chain costs
    // no stack. The depth limit bounds the recursion and step() bounds loops in the links.
    void tree(int64_t node, int32_t kind, int32_t depth) {
        for (; node >= 0 && depth <= kPropMaxPathJoints && step(); node = v.pointer(at(node, 4))) {
            if (kind == 0) description(v.pointer(at(node, 8)));
            if (kind == 1) material(v.pointer(at(node, 8)));
            if (kind == 2) shape(v.pointer(at(node, 8)));
            tree(v.pointer(at(node, 0)), kind, depth + 1);
        }
    }
    void naming(int64_t node, int32_t depth) {
        for (; node >= 0 && depth <= kPropMaxPathJoints && step(); node = v.pointer(at(node, 4))) {
            const int64_t aobj = v.pointer(at(node, 8));
            // The word at +12 counts when it is non-zero or relocated. A relocated word may hold
            // 0, a real pointer to the start of the data, which a plain test for zero would miss.
            if (aobj >= 0 && (v.relocated(at(aobj, 12)) || v.word(at(aobj, 12)) != 0)) ++joint_anims;
            naming(v.pointer(at(node, 0)), depth + 1);
        }
    }
};

// Picks the first table index at which some animation, of any kind and in any model set, has an
// end whose whole part is not zero. Ends of 0 or 0.5 at index 0 are passed over, and an end of 30
// at index 1 gives 1. The result is -1 if no index qualifies or the visit budget runs out first.
int32_t find_anim_set(const PropArchive& a) {
    AnimSearch search(a.view);
    for (int32_t i = 0; i < kAnimIndices; ++i) {
        search.any = false;
        for (int32_t s = 0; s < a.model_set_count; ++s)
            for (int32_t kind = 0; kind < kAnimKinds; ++kind)
                search.tree(table_entry(a.view, anim_table(a.view, a.model_sets[s], kind), i), kind, 1);
        if (search.any && std::trunc(search.largest) != 0.0f) return i;
    }
    return -1;
}

int32_t count_joint_anims(const PropArchive& a) {
    AnimSearch search(a.view);
    for (int32_t s = 0; s < a.model_set_count; ++s)
        for (int32_t i = 0; i < kAnimIndices; ++i) {
            const int64_t tree = table_entry(a.view, anim_table(a.view, a.model_sets[s], 0), i);
            // The table is null-ended, so a missing entry means that there are no later ones for
            // this set.
            if (tree < 0) break;
            search.naming(tree, 1);
        }
    return search.joint_anims;
}

// Needs a walk that has already run with wanted set to the part. A walk that found nothing, as for
// a negative number, ends in the message that names the valid range.
bool check_part(const ArchiveView& v, const JointWalk& walk, int32_t part, char* message, size_t message_size) {
    if (!walk.part.found) {
        const int32_t meshes = walk.info.meshes;
        std::snprintf(message, message_size, "the asset has %d mesh%s (parts 0 to %d), not part %d", meshes,
                      meshes == 1 ? "" : "es", meshes - 1, part);
        return false;
    }
    // Every joint on the path is tested for IK, because the mesh's position depends on all its
    // ancestors. The instance, particle and spline test below concerns just the joint that holds
    // the mesh.
    for (const PathStep& step : walk.part.path)
        if ((v.word(step.joint + 4) & kJointIk) != 0) {
            std::snprintf(message, message_size, "part %d hangs under an IK joint, whose matrix only the solver gives",
                          part);
            return false;
        }
    if ((v.word(walk.part.path.back().joint + 4) & kJointNotAlone) != 0) {
        std::snprintf(message, message_size, "part %d sits on an instance, particle or spline joint", part);
        return false;
    }
    uint32_t shapes = 0;
    for (int64_t p = v.pointer(walk.part.dobj + 12); p >= 0 && shapes < kPropMaxVisits; p = v.pointer(at(p, 4))) {
        ++shapes;
        const uint16_t binding = v.half(at(p, 12)) & kShapeBinding;
        // Two forms of skinning are refused: an envelope (0x2000), and binding 0 with a joint
        // pointer at +20. Binding 0 with a null there is a rigid shape and passes.
        if ((binding == 0 && v.pointer(at(p, 20)) >= 0) || binding == kShapeEnvelope) {
            std::snprintf(message, message_size,
                          "part %d is skinned to other joints (an envelope mesh); only a rigid mesh can stand alone",
                          part);
            return false;
        }
    }
    return true;
}

// The group's data section: new records carved in order of creation, every
// non-null pointer listed as a relocation.
struct GroupData {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> relocs;

    GroupData() { bytes.reserve(64 * 1024); }
    // Pads to the alignment, appends zeroed bytes and returns their offset. With 44 bytes present,
    // carving 100 at alignment 32 returns 64 and leaves 164. The vector may move when it grows, so
    // callers keep offsets and not addresses. Fields left unwritten read as zero, which serves as
    // null.
    uint32_t carve(uint32_t size, uint32_t alignment = 4) {
        while (bytes.size() % alignment != 0) bytes.push_back(0);
        const auto offset = static_cast<uint32_t>(bytes.size());
        bytes.resize(bytes.size() + size, 0);
        return offset;
    }
    void u32(uint32_t offset, uint32_t value) { platform::store_be32(bytes.data() + offset, value); }
    void f32(uint32_t offset, float value) { platform::store_be_f32(bytes.data() + offset, value); }
    // Null is a zero word without a relocation, while a target of 0 is a real pointer to the start
    // of the data and does get one. Write each field once, since a second call would list its
    // relocation twice.
    void pointer(uint32_t offset, int64_t target) {
        if (target < 0) {
            u32(offset, 0);
            return;
        }
        u32(offset, static_cast<uint32_t>(target));
        relocs.push_back(offset);
    }
};

// An asset together with the place of its copy in the group's data. The base is set when build
// copies the data; until then moved() gives wrong offsets.
struct AssetCopy {
    PropArchive archive;
    uint32_t base = 0;
    int32_t anim_set = -1;
    // A valid pointer of the asset, moved into its copy; -1 stays -1.
    int64_t moved(int64_t offset) const { return offset < 0 ? -1 : int64_t{base} + offset; }
    // Reads the asset's original word, not the one in the group, which already has the base added.
    // With base 0x400, an original 0x20 becomes 0x420.
    int64_t pointer(uint32_t offset) const { return moved(archive.view.pointer(offset)); }
};

// Roots of a joint tree and its animation trees, as offsets in the group's data. They lie in an
// asset's copy for a whole prop and in new records for a single part.
struct Trees {
    int64_t joint = -1;
    int64_t anim[kAnimKinds] = {-1, -1, -1};
};

// Copies the animation tree of one kind along the part's path: the path's
// child indices pick the matching node level by level until one is missing.
int64_t copy_anim_path(GroupData& g, const AssetCopy& asset, const PartRecord& part, int32_t kind, int64_t start) {
    const ArchiveView& v = asset.archive.view;
    std::vector<uint32_t> nodes;
    int64_t node = start;
    for (size_t level = 0; level < part.path.size() && node >= 0; ++level) {
        nodes.push_back(static_cast<uint32_t>(node));
        if (level + 1 == part.path.size()) break;
        node = v.pointer(at(node, 0));
        // Child indices 0, 2, 1 lead from the root to its first child, two siblings on, then to
        // that node's first child and one sibling on. The root's own index is not used.
        for (int32_t c = 0; c < part.path[level + 1].child_index && node >= 0; ++c) node = v.pointer(at(node, 4));
    }
    if (nodes.empty()) return -1;
    const uint32_t size = kind == 0 ? kAnimJointBytes : (kind == 1 ? kMatAnimJointBytes : kShapeAnimJointBytes);
    std::vector<uint32_t> copies(nodes.size());
    // All nodes are carved before any is filled, so that each can point to the next one down.
    for (size_t i = 0; i < nodes.size(); ++i) copies[i] = g.carve(size);
    const size_t holding = part.path.size() - 1;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const uint32_t src = nodes[i], dst = copies[i];
        g.pointer(dst + 0, i + 1 < nodes.size() ? int64_t{copies[i + 1]} : -1);
        g.pointer(dst + 4, -1);
        if (kind == 0) {
            // The animation description itself is shared with the asset's copy; only the tree node
            // around it is new.
            g.pointer(dst + 8, asset.pointer(src + 8));
            g.pointer(dst + 12, -1);
            g.u32(dst + 16, v.word(src + 16));
            continue;
        }
        int64_t carried = -1;
        // Reached only if the animation tree goes as deep as the joint path. Nodes higher up get
        // no material or shape animation, because their new joints hold no mesh.
        if (i == holding) {
            int64_t entry = v.pointer(src + 8);
            // The animation list runs parallel to the joint's list of meshes, so mesh_index steps
            // lead to the mesh's own entry. The new entry has a null next link, as its mesh stands
            // alone.
            for (int32_t k = 0; k < part.mesh_index && entry >= 0; ++k) entry = v.pointer(at(entry, 0));
            if (entry >= 0 && kind == 1) {
                carried = g.carve(kMatAnimBytes);
                const auto m = static_cast<uint32_t>(carried);
                g.pointer(m + 0, -1);
                g.pointer(m + 4, asset.pointer(at(entry, 4)));
                g.pointer(m + 8, asset.pointer(at(entry, 8)));
                g.pointer(m + 12, asset.pointer(at(entry, 12)));
            } else if (entry >= 0) {
                carried = g.carve(kShapeAnimDObjBytes);
                const auto s = static_cast<uint32_t>(carried);
                g.pointer(s + 0, -1);
                g.pointer(s + 4, asset.pointer(at(entry, 4)));
            }
        }
        g.pointer(dst + 8, carried);
    }
    return copies[0];
}

// New joints along the part's path, the last holding a new display object of
// the mesh alone.
Trees copy_part(GroupData& g, const AssetCopy& asset, const PartRecord& part) {
    const ArchiveView& v = asset.archive.view;
    std::vector<uint32_t> joints(part.path.size());
    for (size_t i = 0; i < joints.size(); ++i) joints[i] = g.carve(kJointBytes);
    for (size_t i = 0; i < joints.size(); ++i) {
        const uint32_t src = part.path[i].joint, dst = joints[i];
        const bool last = i + 1 == joints.size();
        g.pointer(dst + 0, asset.pointer(src + 0));
        g.u32(dst + 4, last ? v.word(src + 4) : v.word(src + 4) & ~kJointPathFlagsCleared);
        g.pointer(dst + 8, last ? -1 : int64_t{joints[i + 1]});
        g.pointer(dst + 12, -1);
        int64_t dobj = -1;
        if (last) {
            dobj = g.carve(kDObjBytes);
            const auto d = static_cast<uint32_t>(dobj);
            g.pointer(d + 0, asset.pointer(part.dobj + 0));
            g.pointer(d + 4, -1);
            g.pointer(d + 8, asset.pointer(part.dobj + 8));
            g.pointer(d + 12, asset.pointer(part.dobj + 12));
        }
        g.pointer(dst + 16, dobj);
        // Nine floats: rotation at +20, scale at +32 and position at +44. Keeping them on each
        // ancestor leaves the mesh where it was within the asset. The group's address is taken
        // after the carve above, which may have moved the buffer.
        std::memcpy(g.bytes.data() + dst + 20, v.data + src + 20, kTransformBytes);
        g.pointer(dst + 56, asset.pointer(src + 56));
        g.pointer(dst + 60, -1);
    }
    Trees trees;
    trees.joint = joints[0];
    if (asset.anim_set >= 0) {
        // Animation must come from the model set in which the walk found the part, since each set
        // has its own tables.
        const uint32_t set = asset.archive.model_sets[part.model_set];
        for (int32_t kind = 0; kind < kAnimKinds; ++kind) {
            const int64_t start = table_entry(v, anim_table(v, set, kind), asset.anim_set);
            if (start >= 0) trees.anim[kind] = copy_anim_path(g, asset, part, kind, start);
        }
    }
    return trees;
}

// A placement joint over the tree and a model set listing it, with a wrapper
// node and a two-entry table for each kind of animation the tree has.
uint32_t make_model_set(GroupData& g, const PropPlacement& placement, const Trees& trees) {
    const uint32_t joint = g.carve(kJointBytes);
    g.u32(joint + 4, kPlacementJointFlags);
    g.pointer(joint + 8, trees.joint);
    for (int32_t k = 0; k < 3; ++k) {
        g.f32(joint + 20 + 4 * k, placement.rotation[k]);
        g.f32(joint + 32 + 4 * k, placement.scale[k]);
        g.f32(joint + 44 + 4 * k, placement.position[k]);
    }
    const uint32_t set = g.carve(kModelSetBytes);
    g.pointer(set + 0, joint);
    for (int32_t kind = 0; kind < kAnimKinds; ++kind) {
        if (trees.anim[kind] < 0) continue;
        // The wrapper stands level with the placement joint. Without it the animation's root would
        // fall on the placement joint, and each node below on the parent of its proper joint.
        const uint32_t wrapper = g.carve(kind == 0 ? kAnimJointBytes : kMatAnimJointBytes);
        g.pointer(wrapper + 0, trees.anim[kind]);
        // The second word stays zero and ends the table. Whatever index the animation had in the
        // asset, it is at index 0 in the group.
        const uint32_t table = g.carve(8);
        g.pointer(table + 0, wrapper);
        g.pointer(set + 4 + 4 * static_cast<uint32_t>(kind), table);
    }
    return set;
}

// Opens all assets, copies their data, adds the props, then closes with the scene record and
// writes the file. The outputs are set on the last step, so a refusal leaves them untouched.
bool build(const PropAsset* assets, int32_t asset_count, const PropPlacement* placements, int32_t placement_count,
           uint8_t** archive, size_t* archive_size, char* message, size_t message_size) {
    std::vector<AssetCopy> copies(static_cast<size_t>(asset_count));
    GroupData g;
    for (int32_t i = 0; i < asset_count; ++i) {
        AssetCopy& copy = copies[static_cast<size_t>(i)];
        char why[200];
        if (!open_prop(copy.archive, assets[i].bytes, assets[i].size, why, sizeof why)) {
            std::snprintf(message, message_size, "asset %d: %s", i, why);
            return false;
        }
        copy.anim_set = find_anim_set(copy.archive);
    }
    for (AssetCopy& copy : copies) {
        const ArchiveView& v = copy.archive.view;
        // Stops before the large copy is made. Padding, new records and tables are not counted
        // yet, so the file size is tested again below.
        if (g.bytes.size() + v.data_size > kPropGroupMaxBytes) {
            std::snprintf(message, message_size,
                          "the group's archive would be too large (its assets alone pass 64 MiB, the most a scene "
                          "archive may hold)");
            return false;
        }
        // Starting each copy at a multiple of 32 preserves the alignment that records had within
        // the asset, up to 32 bytes.
        copy.base = g.carve(v.data_size, 32);
        std::memcpy(g.bytes.data() + copy.base, v.data, v.data_size);
        for (uint32_t r : v.relocs) {
            const uint32_t word = copy.base + r;
            // With the copy at 0x400, a word that held 0x120 becomes 0x520. The words are taken
            // from the relocation list, so plain data that looks like an offset is left alone.
            g.u32(word, v.word(r) + copy.base);
            g.relocs.push_back(word);
        }
    }
    std::vector<uint32_t> sets;
    for (int32_t p = 0; p < placement_count; ++p) {
        const PropPlacement& placement = placements[p];
        if (placement.asset < 0 || placement.asset >= asset_count) {
            std::snprintf(message, message_size, "prop %d names asset %d of %d", p, placement.asset, asset_count);
            return false;
        }
        const AssetCopy& copy = copies[static_cast<size_t>(placement.asset)];
        const ArchiveView& v = copy.archive.view;
        if (placement.part >= 0) {
            JointWalk walk(v);
            walk.wanted = placement.part;
            walk.run(copy.archive);
            char why[200];
            if (!check_part(v, walk, placement.part, why, sizeof why)) {
                std::snprintf(message, message_size, "prop %d: %s", p, why);
                return false;
            }
            sets.push_back(make_model_set(g, placement, copy_part(g, copy, walk.part)));
            continue;
        }
        // -1 asks for the whole asset. Any other negative number is refused here; the walk looks
        // for no part, so check_part supplies the message with the valid range.
        if (placement.part != -1) {
            char why[200];
            JointWalk walk(v);
            walk.run(copy.archive);
            check_part(v, walk, placement.part, why, sizeof why);
            std::snprintf(message, message_size, "prop %d: %s", p, why);
            return false;
        }
        // A whole prop gets one new model set, with the same placement, for each of the asset's
        // sets that has a joint tree. The trees are pointed to and not copied, so placing an asset
        // twice adds just the small records of make_model_set.
        for (int32_t s = 0; s < copy.archive.model_set_count; ++s) {
            const uint32_t set = copy.archive.model_sets[s];
            Trees trees;
            trees.joint = copy.pointer(set);
            if (trees.joint < 0) continue;
            if (copy.anim_set >= 0)
                for (int32_t kind = 0; kind < kAnimKinds; ++kind)
                    trees.anim[kind] = copy.moved(table_entry(v, anim_table(v, set, kind), copy.anim_set));
            sets.push_back(make_model_set(g, placement, trees));
        }
    }
    if (sets.empty()) {
        std::snprintf(message, message_size, "no prop of the group has a joint tree");
        return false;
    }
    // One word more than there are sets: the last stays zero and ends the table.
    const uint32_t table = g.carve(4 * static_cast<uint32_t>(sets.size() + 1));
    for (size_t i = 0; i < sets.size(); ++i) g.pointer(table + 4 * static_cast<uint32_t>(i), sets[i]);
    const uint32_t scene = g.carve(kSceneDataBytes);
    // The new scene takes the words at +4 and +8 from asset 0, even if no placement uses that
    // asset. Those of the other assets stay in their copies but are not linked.
    const AssetCopy& first = copies[0];
    g.pointer(scene + 0, table);
    g.pointer(scene + 4, first.pointer(first.archive.scene_data + 4));
    g.pointer(scene + 8, first.pointer(first.archive.scene_data + 8));
    g.pointer(scene + 12, -1);
    // Carves nothing, but pads the data to a multiple of 32, so the data size in the header
    // includes the padding.
    g.carve(0, 32);
    // Fields were not written in ascending order: a model set's animation pointers, for example,
    // are filled after the tables carved behind it.
    std::sort(g.relocs.begin(), g.relocs.end());

    static const char kNames[] = "scene_data\0props_group";  // with its closing NUL: 23 bytes
    const uint64_t data_size = g.bytes.size();
    // Header of 32 bytes, data, one word per relocation, two symbol entries of 8 bytes and the
    // names. With 4096 bytes of data and 100 relocations this is 32 + 4096 + 400 + 16 + 23 = 4567.
    const uint64_t file_size = 32 + data_size + 4 * uint64_t{g.relocs.size()} + 16 + sizeof kNames;
    if (file_size > kPropGroupMaxBytes) {
        std::snprintf(message, message_size,
                      "the group's archive would be too large (%llu bytes; a scene archive holds at most 64 MiB)",
                      static_cast<unsigned long long>(file_size));
        return false;
    }
    auto* out = static_cast<uint8_t*>(std::calloc(file_size, 1));
    if (out == nullptr) {
        std::snprintf(message, message_size, "out of memory");
        return false;
    }
    platform::store_be32(out + 0x00, static_cast<uint32_t>(file_size));
    platform::store_be32(out + 0x04, static_cast<uint32_t>(data_size));
    platform::store_be32(out + 0x08, static_cast<uint32_t>(g.relocs.size()));
    // Two public symbols and no external ones; open_prop refuses an archive that has any external
    // symbol. The header words not stored here are zero from calloc.
    platform::store_be32(out + 0x0C, 2);
    platform::store_be32(out + 0x10, 0);
    platform::store_be32(out + 0x14, first.archive.view.header_word_14);
    uint8_t* p = out + 32;
    std::memcpy(p, g.bytes.data(), data_size);
    p += data_size;
    for (uint32_t r : g.relocs) {
        platform::store_be32(p, r);
        p += 4;
    }
    // Each entry is a data offset and a name offset. Both symbols lead to the same scene record,
    // and 11 is where the second name starts, after the ten letters of the first and its NUL.
    platform::store_be32(p + 0, scene);
    platform::store_be32(p + 4, 0);
    platform::store_be32(p + 8, scene);
    platform::store_be32(p + 12, 11);
    std::memcpy(p + 16, kNames, sizeof kNames);
    *archive = out;
    *archive_size = file_size;
    return true;
}

}  // namespace

int32_t prop_asset_inspect(const uint8_t* bytes, size_t size, PropAssetInfo* info, char* message,
                           size_t message_size) {
    // The vectors of the view and the walk may throw when memory runs out; the catch turns that
    // into an ordinary failure with a message.
    try {
        PropArchive a;
        if (!open_prop(a, bytes, size, message, message_size)) return 0;
        JointWalk walk(a.view);
        walk.run(a);
        // Happens when every set's root is null or was refused by the walk.
        if (walk.info.joints == 0) {
            std::snprintf(message, message_size, "the archive's model sets have no joints");
            return 0;
        }
        walk.info.anim_set = find_anim_set(a);
        walk.info.joint_anims = count_joint_anims(a);
        // info may be null when the caller just wants to know whether the archive is accepted. On
        // failure it is left unchanged.
        if (info != nullptr) *info = walk.info;
        return 1;
    } catch (const std::bad_alloc&) {
        std::snprintf(message, message_size, "out of memory");
        return 0;
    }
}

// Applies the same test as a build does for a part, so a part can be refused before a group is
// assembled. The size, written on success alone, is that of the one mesh and stops at UINT32_MAX.
int32_t prop_part_check(const uint8_t* bytes, size_t size, int32_t part, uint32_t* display_list_bytes, char* message,
                        size_t message_size) {
    try {
        PropArchive a;
        if (!open_prop(a, bytes, size, message, message_size)) return 0;
        JointWalk walk(a.view);
        walk.wanted = part;
        walk.run(a);
        if (!check_part(a.view, walk, part, message, message_size)) return 0;
        if (display_list_bytes != nullptr) *display_list_bytes = walk.part.display_list_bytes;
        return 1;
    } catch (const std::bad_alloc&) {
        std::snprintf(message, message_size, "out of memory");
        return 0;
    }
}

int32_t prop_group_build(const PropAsset* assets, int32_t asset_count, const PropPlacement* placements,
                         int32_t placement_count, uint8_t** archive, size_t* archive_size, char* message,
                         size_t message_size) {
    // Cleared before any check, so after a failure the caller finds null and 0 and not an old
    // pointer. On success the caller owns the buffer, which came from calloc.
    if (archive != nullptr) *archive = nullptr;
    if (archive_size != nullptr) *archive_size = 0;
    if (assets == nullptr || asset_count <= 0 || placements == nullptr || placement_count <= 0) {
        std::snprintf(message, message_size, "the group has no props");
        return 0;
    }
    if (archive == nullptr || archive_size == nullptr) {
        std::snprintf(message, message_size, "the group has nowhere to go");
        return 0;
    }
    try {
        return build(assets, asset_count, placements, placement_count, archive, archive_size, message, message_size)
                   ? 1
                   : 0;
    } catch (const std::bad_alloc&) {
        std::snprintf(message, message_size, "out of memory");
        return 0;
    }
}
