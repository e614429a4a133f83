#pragma once
// The scenes of the synthetic test disc that the frame benchmarks visit, as the
// program's command line and environment reach them.
#include <map>
#include <string>
#include <vector>

struct BenchScene {
    const char* name;
    std::vector<std::string> args;
    int frames;  // enough for the scene to load and run a while
};

inline const std::string kBenchBattle = "0,time=night,enemy=1";

// The map of a01 is up from about frame 300.
inline const BenchScene kTitleScene{"title", {}, 460};
inline const BenchScene kHubScene{"hub", {"--start-mission", "a05"}, 610};
inline const BenchScene kMapScene{"map", {"--start-mission", "a01,map=1"}, 600};
inline const BenchScene kBattleScene{"battle", {"--start-battle", kBenchBattle}, 940};

// The effect gallery starts its modules together 240 frames into the battle (frame
// 440 on this disc); each of them runs for 150 frames or more.
constexpr int kEffectFrames = 700;
inline const BenchScene kEffectBattleScene{"battle with effects", {"--start-battle", kBenchBattle}, kEffectFrames};

// The environment that has the gallery start `modules` (comma-separated) together,
// `together` at a time, writing its lines to `folder` and taking no pictures.
inline std::map<std::string, std::string> effect_gallery_env(const std::string& folder, const std::string& modules,
                                                             int together) {
    return {{"PORT_FX_GALLERY", folder},
            {"PORT_FX_GALLERY_MODS", modules},
            {"PORT_FX_GALLERY_TOGETHER", std::to_string(together)},
            {"PORT_FX_GALLERY_SHOTS", "none"}};
}
