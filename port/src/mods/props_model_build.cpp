// Building a props group's combined model from its assets. Any thread: it only
// reads the plan; file assets come with their texture references already filled,
// and disc assets are read through the DVD layer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "port/src/mods/props.h"

namespace {

// Combines one group's props into a single model. The bytes of the assets in group.assets are
// gathered in that order, each prop becomes a placement that points into that array by index, and
// prop_group_build joins the two. An empty vector means failure, and reason then says why.
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kStageScale = 0.5f;

}  // namespace

std::vector<uint8_t> props_group_model_build(const PropsPlan& plan, const PropsPlace& place, const PropsGroup& group,
                                             char* reason, size_t size) {
    // Keeps the bytes alive until prop_group_build returns, since PropAsset holds only raw
    // pointers into them.
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> held;
    std::vector<PropAsset> assets;
    for (int32_t index : group.assets) {
        const PropAssetRef& asset = plan.assets[static_cast<size_t>(index)];
        std::shared_ptr<const std::vector<uint8_t>> bytes = asset.filled;
        // An asset file whose texture fill failed is refused with the saved error, never read
        // again unfilled.
        if (asset.file && !bytes) {
            std::snprintf(reason, size, "%s: %s", asset.text.c_str(), asset.fill_error.c_str());
            return {};
        }
        if (!bytes) bytes = std::make_shared<const std::vector<uint8_t>>(props_asset_read(asset));
        if (bytes->empty()) {
            std::snprintf(reason, size, "cannot read %s", asset.text.c_str());
            return {};
        }
        held.push_back(bytes);
        assets.push_back({bytes->data(), bytes->size()});
    }
    // Scales positions only: x = 10 stays 10 in an arena and becomes 5 on a stage.
    const float f = place.kind == kPropsArena ? 1.0f : kStageScale;
    std::vector<PropPlacement> placements;
    for (const PropRecord& prop : group.props) {
        PropPlacement p{};
        // Turns a plan index into a group index: with group.assets {4, 7}, asset 7 becomes 1.
        // check_place must have listed the asset first.
        p.asset = static_cast<int32_t>(std::find(group.assets.begin(), group.assets.end(), prop.asset) - group.assets.begin());
        p.part = prop.part;
        for (int32_t i = 0; i < 3; ++i) {
            p.position[i] = prop.pos[i] * f;
            p.rotation[i] = prop.rot[i] * kDegreesToRadians;
            p.scale[i] = prop.scale[i];
        }
        placements.push_back(p);
    }
    uint8_t* archive = nullptr;
    size_t archive_size = 0;
    if (!prop_group_build(assets.data(), static_cast<int32_t>(assets.size()), placements.data(),
                          static_cast<int32_t>(placements.size()), &archive, &archive_size, reason, size))
        return {};
    std::vector<uint8_t> model(archive, archive + archive_size);
    std::free(archive);
    return model;
}
