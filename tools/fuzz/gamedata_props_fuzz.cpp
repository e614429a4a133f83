// A prop archive from outside (a mod's model file): inspected, its first and
// last meshes checked, and a group built of it, which must itself read as a
// prop archive and translate as a scene archive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/gamedata/prop_archive.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    PropAssetInfo info{};
    char message[300];
    if (!prop_asset_inspect(file.data(), file.size(), &info, message, sizeof message)) return 0;
    uint32_t bytes = 0;
    prop_part_check(file.data(), file.size(), 0, &bytes, message, sizeof message);
    prop_part_check(file.data(), file.size(), info.meshes - 1, &bytes, message, sizeof message);
    const PropAsset asset{file.data(), file.size()};
    const PropPlacement placements[] = {
        {0, -1, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
        {0, info.meshes > 0 ? info.meshes - 1 : 0, {0, 0, 0}, {0, 1, 0}, {2, 2, 2}},
    };
    for (int32_t count = 1; count <= 2; ++count) {
        uint8_t* group = nullptr;
        size_t group_size = 0;
        if (!prop_group_build(&asset, 1, placements, count, &group, &group_size, message, sizeof message)) continue;
        if (platform::load_be32(group) != group_size) __builtin_trap();
        PropAssetInfo again{};
        if (!prop_asset_inspect(group, group_size, &again, message, sizeof message)) __builtin_trap();
        SblArchive* archive = archive_open(group, group_size);
        if (archive == nullptr) __builtin_trap();
        archive_translate(archive, &kSceneData, archive_find_public(archive, "props_group"));
        archive_close(archive);
        std::free(group);
    }
    return 0;
}
