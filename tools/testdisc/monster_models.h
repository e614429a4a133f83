#pragma once
// The test disc's monster models: Model/MONSTER.MRG at its full length, every
// member a small model of a few shapes (flat coloured panels) over a skeleton
// whose joints stand where battles and effects look for them: joint 1 the body's
// centre (every effect's target point), the others around the body up to the
// highest joint an effect binds, and nine animation sets that sway the body.
// Only the members' own bytes are kept; the rest of the archive is a hole.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr const char* kMonsterArchivePath = "Model/MONSTER.MRG";
inline constexpr int kMonsterModels = 187;
inline constexpr uint32_t kMonsterMemberBytes = 0x80000;
inline constexpr int kMonsterShapes = 4;        // member m has shape m % 4
inline constexpr uint32_t kMonsterJoints = 120;  // in draw order: 0 the top, 1 the body, then 2 to 119
inline constexpr int kMonsterAnimSets = 9;
// Set k lasts 16 + 4k frames.
inline constexpr float monster_anim_frames(int set) { return 16.0f + 4.0f * float(set); }
// The body's centre above the feet (joint 1), in model units.
inline constexpr float kMonsterBodyHeight = 10.0f;

// The showcase member (the first model --debug-models shows, card 1) also moves
// its looks in animation set 0, on a joint of its own: a panel's colour, the image of a textured
// panel, a panel that morphs between two shapes, and its scene's camera, whose
// eye sweeps sideways. Each loops over kShowcaseLoopFrames.
inline constexpr int kShowcaseMember = 0;
inline constexpr uint32_t kShowcaseJoint = kMonsterJoints;  // after the body's
inline constexpr float kShowcaseHeight = 45.0f;
inline constexpr float kShowcaseLoopFrames = 16.0f;
inline constexpr float kShowcaseEyeDistance = 60.0f, kShowcaseEyeSweep = 20.0f;

std::vector<uint8_t> build_monster_model(int shape, bool with_showcase = false);
void add_monster_model_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
