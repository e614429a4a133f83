#include "tools/testdisc/arena_scenery.h"

#include <cstring>

#include "platform/base/byte_order.h"
#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/scenery.h"

namespace testdisc {

namespace {

constexpr uint32_t kJointBytes = 0x40;
constexpr uint32_t kJointFlagsAt = 0x04, kJointChildAt = 0x08, kJointNextAt = 0x0C, kJointDobjAt = 0x10;
constexpr uint32_t kJointScaleAt = 0x20, kJointTranslateAt = 0x2C;
constexpr uint32_t kAnimJointBytes = 0x14;
constexpr uint32_t kAnimChildAt = 0x00, kAnimNextAt = 0x04, kAnimAobjAt = 0x08;
constexpr uint32_t kMaterialOwnColour = 0x1;  // the material's colour as it is, not lit
constexpr uint8_t kDrawQuads = 0x80;
constexpr uint32_t kAttrPosition = 9, kIndex8 = 2, kPositionXyz = 1, kComponentF32 = 4, kAttrListEnd = 0xFF;
constexpr uint8_t kTrackRotateY = 2, kTrackTranslateX = 5;
// Key bytes: the low four bits are the interpolation (1 step, 2 linear), the next
// three the count of keys less one; each key is a float (low byte first) and the
// frames to the next key.
constexpr uint8_t kTwoStepKeys = 0x11, kTwoLinearKeys = 0x12;
constexpr uint8_t kHoldFrames = 255;
constexpr float kQuarterTurn = 1.5707964f;

// Where arena 0's preview camera on this disc looks: its view's x and y axes in
// the scenery piece's frame, and the piece-frame point that the view puts 55
// units straight ahead when the slider's translate.x is 0.
constexpr float kViewX[3] = {0.0f, -0.730271f, 0.683157f};
constexpr float kViewY[3] = {0.577564f, 0.557692f, 0.596154f};
constexpr float kAhead[3] = {64.90f, -77.20f, -7.70f};
constexpr float kSliderHalfSize = 8.0f;

std::vector<uint8_t> two_keys(uint8_t op, float first, uint8_t frames, float second) {
    std::vector<uint8_t> keys = {op, 0, 0, 0, 0, frames, 0, 0, 0, 0, kHoldFrames};
    std::memcpy(keys.data() + 1, &first, 4);
    std::memcpy(keys.data() + 6, &second, 4);
    return keys;
}

class PieceBuilder {
public:
    SblArchiveWriter w;

    uint32_t joint(uint32_t flags, const float translate[3]) {
        if (name_ == 0) name_ = w.add_string("sbl_jobj");
        const uint32_t j = w.reserve(kJointBytes);
        w.pointer(j, name_);
        w.u32(j + kJointFlagsAt, flags);
        for (int i = 0; i < 3; ++i) w.f32(j + kJointScaleAt + 4 * i, 1.0f);
        for (int i = 0; i < 3; ++i) w.f32(j + kJointTranslateAt + 4 * i, translate[i]);
        return j;
    }

    // A quad in `colour`, unlit, from four corners: centre +- half x_axis +- half y_axis.
    uint32_t quad(const float centre[3], const float x_axis[3], const float y_axis[3], float half,
                  const uint8_t colour[4]) {
        const uint32_t material = w.reserve(0x14);
        for (uint32_t i = 0; i < 4; ++i) w.u8(material + 4 + i, colour[i]);
        w.f32(material + 0x0C, 1.0f);
        const uint32_t mobj = w.reserve(0x18);
        w.u32(mobj + 0x04, kMaterialOwnColour);
        w.pointer(mobj + 0x0C, material);
        const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        uint8_t bytes[4 * 3 * sizeof(float)];
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k)
                platform::store_be_f32(bytes + 12 * v + 4 * k, centre[k] + half * (corners[v][0] * x_axis[k] +
                                                                                   corners[v][1] * y_axis[k]));
        const uint32_t positions = w.add_bytes(bytes, sizeof bytes, 32);
        const uint32_t attrs = w.reserve(2 * 0x18);
        w.u32(attrs + 0x00, kAttrPosition);
        w.u32(attrs + 0x04, kIndex8);
        w.u32(attrs + 0x08, kPositionXyz);
        w.u32(attrs + 0x0C, kComponentF32);
        w.u16(attrs + 0x12, 3 * sizeof(float));
        w.pointer(attrs + 0x14, positions);
        w.u32(attrs + 0x18, kAttrListEnd);
        const uint8_t list[32] = {kDrawQuads, 0, 4, 0, 1, 2, 3};
        const uint32_t display = w.add_bytes(list, sizeof list, 32);
        const uint32_t pobj = w.reserve(0x18);
        w.pointer(pobj + 0x08, attrs);
        w.u16(pobj + 0x0E, 1);
        w.pointer(pobj + 0x10, display);
        const uint32_t dobj = w.reserve(0x10);
        w.pointer(dobj + 0x08, mobj);
        w.pointer(dobj + 0x0C, pobj);
        return dobj;
    }

    // An animation node with one track of the given keys, or none for an empty list.
    uint32_t anim(uint8_t track, const std::vector<uint8_t>& keys, float end_frame) {
        const uint32_t node = w.reserve(kAnimJointBytes);
        if (keys.empty()) return node;
        const uint32_t stream = w.add_bytes(keys.data(), static_cast<uint32_t>(keys.size()));
        const uint32_t fobj = w.reserve(0x14);
        w.u32(fobj + 0x04, static_cast<uint32_t>(keys.size()));
        w.u8(fobj + 0x0C, track);
        w.pointer(fobj + 0x10, stream);
        const uint32_t aobj = w.reserve(0x10);
        w.f32(aobj + 0x04, end_frame);
        w.pointer(aobj + 0x08, fobj);
        w.pointer(node + kAnimAobjAt, aobj);
        return node;
    }

private:
    uint32_t name_ = 0;
};

}  // namespace

std::vector<uint8_t> build_moving_scenery_piece() {
    PieceBuilder b;
    SblArchiveWriter& w = b.w;
    const float origin[3] = {0, 0, 0};
    const float end = static_cast<float>(kSceneryAnimFrames);

    // The slider: its joint's translate.x runs from -travel to +travel.
    const float slider_at[3] = {0, kAhead[1], kAhead[2]};
    const uint32_t slider = b.joint(kJointOpaqueBelow | kJointOpaque, slider_at);
    const float slider_centre[3] = {kAhead[0], 0, 0};
    w.pointer(slider + kJointDobjAt, b.quad(slider_centre, kViewX, kViewY, kSliderHalfSize, kSliderColour));
    w.f32(slider + kJointTranslateAt, -kSliderTravel);
    const uint32_t slider_anim =
        b.anim(kTrackTranslateX, two_keys(kTwoLinearKeys, -kSliderTravel, kSceneryAnimFrames, kSliderTravel), end);

    // The ring: its markers, points that draw nothing, turn a quarter about y at
    // once, the motion of most of what the frame draws, as a camera cut moves it.
    const uint32_t ring = b.joint(kJointOpaqueBelow, origin);
    const uint8_t none[4] = {0, 0, 0, 0};
    const uint32_t point = b.quad(origin, kViewX, kViewY, 0.0f, none);
    uint32_t marker_anim_first = 0, last_marker = 0, last_marker_anim = 0;
    for (int i = 0; i < kRingMarkers; ++i) {
        const float at[3] = {static_cast<float>(i % 8) * 4.0f + 2.0f, static_cast<float>(i / 8) * 4.0f, 0};
        const uint32_t marker = b.joint(kJointOpaqueBelow | kJointOpaque, at);
        w.pointer(marker + kJointDobjAt, point);
        const uint32_t marker_anim = b.anim(0, {}, end);
        if (last_marker == 0) {
            w.pointer(ring + kJointChildAt, marker);
            marker_anim_first = marker_anim;
        } else {
            w.pointer(last_marker + kJointNextAt, marker);
            w.pointer(last_marker_anim + kAnimNextAt, marker_anim);
        }
        last_marker = marker;
        last_marker_anim = marker_anim;
    }
    const uint32_t ring_anim =
        b.anim(kTrackRotateY, two_keys(kTwoStepKeys, 0.0f, kRingCutFrame, kQuarterTurn), end);
    w.pointer(ring_anim + kAnimChildAt, marker_anim_first);

    const uint32_t top = b.joint(kJointOpaqueBelow, origin);
    w.pointer(top + kJointChildAt, slider);
    w.pointer(slider + kJointNextAt, ring);
    const uint32_t top_anim = b.anim(0, {}, end);
    w.pointer(top_anim + kAnimChildAt, slider_anim);
    w.pointer(slider_anim + kAnimNextAt, ring_anim);

    const uint32_t anims = w.reserve(8);
    w.pointer(anims, top_anim);
    const uint32_t set = w.reserve(0x10);
    w.pointer(set, top);
    w.pointer(set + 0x04, anims);
    const uint32_t models = w.reserve(8);
    w.pointer(models, set);
    const uint32_t scene = w.reserve(0x10);
    w.pointer(scene, models);
    w.add_public("scene_data", scene);
    return w.finish();
}

void add_arena_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    // The game reads every member of a scenery archive and sets each up: the others are
    // a small prop whose materials and shapes the setup takes, and which draws nothing.
    std::vector<std::vector<uint8_t>> pieces(kStageSceneryMembers, build_scenery_prop());
    pieces[0] = build_moving_scenery_piece();
    uint32_t offsets[21];
    files.push_back({"Model/BATTLE00.MRG", pack_scene_archive(pieces, offsets)});
}

}  // namespace testdisc
