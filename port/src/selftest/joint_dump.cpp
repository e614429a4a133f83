/*
 * Plays a model slot through its animation sets and hands each posed frame to a callback; the dump
 * is one such callback, writing a binary record per frame. The pose before any animation is walked
 * first and fixes the joint count for the whole binary file. The header goes out twice, because
 * the record count is known only after the play. A text file describing the joints follows once
 * the binary file is closed.
 */
#include "port/src/selftest/joint_dump.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/robj.h"
#include "platform/base/byte_order.h"
#include "platform/base/env_switches.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"

namespace {

// Compared with a reference's whole flags word, so an inactive reference or one with further bits
// set is no goal.
constexpr uint32_t kGoalReference = ROBJ_ACTIVE | REFTYPE_JOBJ | 1;
constexpr uint32_t kNoShapeJoints = JOBJ_INSTANCE | JOBJ_PATH_SPLINE | JOBJ_PARTICLES;
constexpr size_t kPathChars = 512;

struct DumpFile {
    std::FILE* file;
    uint32_t joints;
    uint32_t records;
};

// Writes at the current file position, so the caller must be at the start of the file.
void write_header(DumpFile& d) {
    uint8_t header[sizeof(JointDumpHeader)] = {'Q', 'Z', 'J', '1'};
    platform::store_le32(header + 4, d.joints);
    platform::store_le32(header + 8, d.records);
    platform::store_le32(header + 12, 0);
    std::fwrite(header, sizeof header, 1, d.file);
}

// Every record has the same size, so record k starts at 16 + k * size. With 145 joints that is 8 +
// 145 * 48 = 6968 bytes. Joints beyond the header's count are left out.
void write_record(DumpFile& d, int32_t set, int32_t frame, const std::vector<JointDrawEntry>& joints) {
    std::vector<uint8_t> record(8 + size_t{d.joints} * kJointDumpMatrixBytes, 0);
    platform::store_le32(record.data(), static_cast<uint32_t>(set));
    platform::store_le32(record.data() + 4, static_cast<uint32_t>(frame));
    // A frame whose walk came out shorter keeps zeros for the joints it lacks.
    for (size_t j = 0; j < d.joints && j < joints.size(); ++j)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                platform::store_le_f32(record.data() + 8 + j * kJointDumpMatrixBytes + 16 * r + 4 * c,
                                       joints[j].world[r][c]);
    std::fwrite(record.data(), record.size(), 1, d.file);
    ++d.records;
}

// True when at least one of the joint's polygon objects has a kind of 0.
bool has_plain_shape(const SBL_JObj* j) {
    // This test must come first: u.dobj is read only for joints with none of these bits.
    if (j->flags & kNoShapeJoints) return false;
    for (const SBL_DObj* d = j->u.dobj; d != nullptr; d = d->next)
        for (const SBL_PObj* p = d->pobj; p != nullptr; p = p->next)
            if ((p->flags & POBJ_KIND_MASK) == 0) return true;
    return false;
}

// Each line starts with index, parent, flags in hex, goal index (-1 for none) and 1 or 0 for a
// plain shape. The references follow, each as kind, subtype and active bit plus a value that
// depends on its kind.
void write_text(std::FILE* f, const std::vector<JointDrawEntry>& joints) {
    for (size_t i = 0; i < joints.size(); ++i) {
        const JointDrawEntry& e = joints[i];
        const SBL_JObj* j = e.joint;
        std::fprintf(f, "%d %d %08X %d %d", static_cast<int>(i), e.parent, j->flags,
                     joint_draw_index(joints, joint_ik_goal(j)), has_plain_shape(j) ? 1 : 0);
        for (const SBL_RObj* r = j->robj; r != nullptr; r = r->next) {
            // The kind sits in the top bits of the word; the shift brings it down to one hex
            // digit.
            const uint32_t kind = SBL_RObjKind(r) >> 28;
            std::fprintf(f, " r%X:%u:%d", kind, SBL_RObjSubtype(r), (r->flags & ROBJ_ACTIVE) ? 1 : 0);
            if (SBL_RObjKind(r) == REFTYPE_IKHINT)
                std::fprintf(f, ":%g:%g", r->u.ik_hint.bone_length, r->u.ik_hint.rotate_x);
            else if (SBL_RObjKind(r) == REFTYPE_LIMIT)
                std::fprintf(f, ":%g", r->u.limit);
            else if (SBL_RObjKind(r) == REFTYPE_JOBJ)
                std::fprintf(f, "@%d", joint_draw_index(joints, r->u.jobj));
        }
        // Instanced copies have no description, so their lines end after the references.
        if (const SBL_Joint* d = e.desc)
            std::fprintf(f, " d%g,%g,%g/%g,%g,%g/%g,%g,%g", d->position.x, d->position.y, d->position.z,
                         d->rotation.x, d->rotation.y, d->rotation.z, d->scale.x, d->scale.y, d->scale.z);
        std::fputc('\n', f);
    }
}

}  // namespace

std::vector<int32_t> joint_dump_numbers() {
    double asked[kJointDumpNumbersMax];
    const int count = platform::env_switch_numbers(platform::EnvSwitch::DumpJoints, asked, kJointDumpNumbersMax);
    std::vector<int32_t> numbers;
    // The cast cuts off fractions: 12.9 asks for monster 12.
    for (int i = 0; i < count; ++i) numbers.push_back(static_cast<int32_t>(asked[i]));
    return numbers;
}

// A set of length 30 gives 31 calls, frames 0 to 30, with 30 steps between them. The joint list is
// reused for the next frame, so the callback must copy what it wants to keep.
void joint_play_all_sets(ModelSlot* s, JointFrameFn fn, void* context) {
    std::vector<JointDrawEntry> joints;
    for (int32_t set = 0; set < kModelAnims; ++set) {
        const auto n = static_cast<int32_t>(s->anim_frames[set]);
        // A set without frames, or one that does not start, is passed over without a call.
        if (n == 0 || model_slot_anim_start(s, set, 0.0f) == 0) continue;
        for (int32_t f = 0; f <= n; ++f) {
            model_slot_anim_apply(s);
            joint_draw_order(s->root, joints);
            fn(set, f, joints, context);
            // No step after the last frame, so the animation is not moved past its end.
            if (f < n) model_slot_anim_step(s, 1.0f);
        }
    }
}

const SBL_JObj* joint_ik_goal(const SBL_JObj* j) {
    // Both type bits must be set; a joint with only one of them has no goal here.
    if (j == nullptr || (j->flags & JOBJ_TYPE_MASK) != JOBJ_EFFECTOR) return nullptr;
    for (const SBL_RObj* r = j->robj; r != nullptr; r = r->next)
        if (r->flags == kGoalReference) return r->u.jobj;
    return nullptr;
}

bool joint_dump_write(ModelSlot* s, const char* folder, int32_t monster) {
    std::vector<JointDrawEntry> pose;
    // Taken before the play below, which changes the joints' matrices.
    joint_draw_order(s->root, pose);
    char path[kPathChars];
    std::snprintf(path, sizeof path, "%s/joints_monster_%03d.bin", folder, monster);
    // The record count starts at 0 and grows with each write_record.
    DumpFile d{std::fopen(path, "wb"), static_cast<uint32_t>(pose.size()), 0};
    if (d.file == nullptr) {
        std::printf("[joints] cannot write %s\n", path);
        return false;
    }
    write_header(d);
    write_record(d, kJointDumpPoseSet, 0, pose);
    // The callback is a plain function pointer, so the lambda captures nothing and finds the dump
    // file through context.
    joint_play_all_sets(
        s,
        [](int32_t set, int32_t frame, const std::vector<JointDrawEntry>& joints, void* context) {
            write_record(*static_cast<DumpFile*>(context), set, frame, joints);
        },
        &d);
    // Back to the start to overwrite the header with the final record count. fseek keeps the
    // stream's error mark, which rewind would clear before the check below.
    std::fseek(d.file, 0, SEEK_SET);
    write_header(d);
    // Must be read before fclose, after which the stream is gone. One check covers the earlier
    // writes, since the mark stays set.
    const bool written = std::ferror(d.file) == 0;
    std::fclose(d.file);
    std::printf("[joints] member %d: %d joints, %d records -> %s\n", monster, static_cast<int>(d.joints),
                static_cast<int>(d.records), path);

    std::snprintf(path, sizeof path, "%s/joints_monster_%03d.txt", folder, monster);
    std::FILE* text = std::fopen(path, "w");
    if (text == nullptr) {
        std::printf("[joints] cannot write %s\n", path);
        return false;
    }
    write_text(text, pose);
    std::fclose(text);
    return written;
}
