#pragma once
// Props: stand-alone models taken from SBL model archives (a mod's own files or
// records of the disc's archives), inspected, checked part by part, and merged
// into one scene archive, the prop group, which the model loader translates
// like any scene archive (it carries the public symbol `props_group`). Works on
// the archives' big-endian bytes and never translates them. Any thread (no
// shared state).
#include <cstddef>
#include <cstdint>

constexpr int32_t kPropMaxModelSets = 16;
constexpr int32_t kPropMaxPathJoints = 96;
constexpr uint32_t kPropMaxVisits = 200000;
// The model loaders refuse scene archives above 64 MiB, so no group is made larger.
constexpr uint64_t kPropGroupMaxBytes = 0x4000000;

struct PropAssetInfo {
    int32_t model_sets;
    int32_t joints;
    int32_t meshes;
    int32_t anim_set;          // the first animation index 0..8 that has length; -1 when none
    int32_t refs;              // 1: instances, reference descriptions or skinned shapes
    int32_t joint_anims;       // animations naming a joint
    uint32_t display_list_bytes;
};

struct PropAsset {
    const uint8_t* bytes;
    size_t size;
};

struct PropPlacement {
    int32_t asset;
    int32_t part;  // -1: the whole asset
    float position[3];
    float rotation[3];  // radians
    float scale[3];
};

int32_t prop_asset_inspect(const uint8_t* bytes, size_t size, PropAssetInfo* info, char* message, size_t message_size);
int32_t prop_part_check(const uint8_t* bytes, size_t size, int32_t part, uint32_t* display_list_bytes, char* message,
                        size_t message_size);
// 1 with a new archive in *archive (release it with std::free).
int32_t prop_group_build(const PropAsset* assets, int32_t asset_count, const PropPlacement* placements,
                         int32_t placement_count, uint8_t** archive, size_t* archive_size, char* message,
                         size_t message_size);
