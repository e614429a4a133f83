// Particles: the data banks, the particle and transform pools, the joint slots
// and the camera, and particle creation from a bank's form. Main thread only.
#include "game/sbl/particle.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/cobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/memory.h"
#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"
#include "platform/os/os_panic.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/particle.cpp";
constexpr float kEpsilon = 1.1920929e-7f;
// The fixed part of a form; the last field read from it is the float at byte 56. What follows is
// reached through PsParticle::extra.
constexpr uint32_t kFormBytes = 60;
constexpr uint32_t kGroupEntryBytes = 24;
constexpr uint32_t kFlagFixedPhase = 0x100;
constexpr uint32_t kFlagTransform = 0x20000;
constexpr uint32_t kFlagMarkedGroup = 0x10;

// Overlays the start of a particle-sized block so that spare blocks can be chained.
struct SpareRecord {
    SpareRecord* next;
};

// Shared by all functions below. The particle and transform free lists are filled by the pool
// set-up calls and drained by psCreateParticle, which falls back to the heap when they are empty.
struct ParticleState {
    PsDataBank banks[kPsBanks];
    PsParticle* free_list;
    PsParticle* live;
    uint16_t live_count, live_peak;
    SBL_SList* listed;
    PsTransform* transform_free;
    // Kept from psInitTransformPool so that transforms made later on demand match the size of the
    // pooled ones.
    uint32_t transform_size;
    uint16_t transform_live, transform_peak;
    SpareRecord* spare;
    SBL_JObj* joints[kPsJointSlots];
    SBL_CObj* camera;
    uint16_t serial;
};

ParticleState g_ps{};

// Bank data is archive data: big-endian, as the file holds it.
uint16_t rd16(const uint8_t* p) { return platform::load_be16(p); }
int32_t rd32(const uint8_t* p) { return static_cast<int32_t>(platform::load_be32(p)); }
float rdf(const uint8_t* p) { return platform::load_be_f32(p); }

// Offsets and lengths are 64-bit, so a large count or offset read from a file cannot wrap round
// and pass the test. A block without data fits nothing, not even zero bytes.
bool fits(const PsBlock& block, int64_t at, int64_t bytes) {
    return block.data != nullptr && at >= 0 && bytes >= 0 && at + bytes <= static_cast<int64_t>(block.size);
}

void* zeroed_block(uint32_t size) {
    void* block = SBL_HeapAlloc(static_cast<int32_t>(size));
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

// The table holds 4-byte offsets from the start of the form data. A zero or negative offset means
// no form, and a record whose 60 fixed bytes do not fit is refused in the same way.
const uint8_t* form_record(const PsDataBank& bank, int32_t form) {
    const int64_t at = bank.form_table + 4ll * form;
    if (!fits(bank.forms, at, 4)) return nullptr;
    const int32_t offset = rd32(bank.forms.data + at);
    if (offset <= 0 || !fits(bank.forms, offset, kFormBytes)) return nullptr;
    return bank.forms.data + offset;
}

// The offsets follow the 4-byte group count, so group 2 is read at byte 12. A group counts as
// marked when the half-word at byte 22 of its entry is non-zero; a missing or short entry counts
// as unmarked.
bool group_marked(const PsDataBank& bank, uint8_t group) {
    if (group >= bank.group_count || !fits(bank.groups, 4 + 4ll * group, 4)) return false;
    const int32_t offset = rd32(bank.groups.data + 4 + 4 * group);
    return offset > 0 && fits(bank.groups, offset, kGroupEntryBytes) && rd16(bank.groups.data + offset + 22) != 0;
}

// Stands in for atan2 when the horizontal part is near zero. Zero itself gives +kHalfPi.
float signed_half_pi(float v) { return v < 0.0f ? -kHalfPi : kHalfPi; }

// Fills motion from the form's last three floats, according to the kind. Both p->kind and
// p->velocity must be set already, the latter because kind 8 derives its values from it. Kinds
// without a case leave motion as it was, which is zero for a new particle.
void set_motion(PsParticle* p, const uint8_t* f) {
    const float p48 = rdf(f + 48), p52 = rdf(f + 52), p56 = rdf(f + 56);
    // Two zeros select the full turn, 0 to kTwoPi, for the kinds that use this flag.
    const bool both_zero = p48 == 0.0f && p52 == 0.0f;
    switch (p->kind & kPsKindMask) {
        case 0:
        case 3:
        case 4:
            p->motion[0] = both_zero ? 0.0f : p48;
            p->motion[1] = both_zero ? kTwoPi : p52;
            break;
        case 1:
            p->motion[0] = p48;
            p->motion[1] = p52;
            p->motion[2] = p56;
            break;
        case 5:
            for (int i = 0; i < 2; ++i) {
                p->motion[3 * i + 0] = p48;
                p->motion[3 * i + 1] = p52;
                p->motion[3 * i + 2] = p56;
            }
            // One bit for each negative value: -1, 2, -3 gives 1 | 4 = 5.
            p->motion_mask = (p48 < 0.0f ? 1u : 0u) | (p52 < 0.0f ? 2u : 0u) | (p56 < 0.0f ? 4u : 0u);
            break;
        case 6:
        case 7:
            p->motion[0] = both_zero ? 0.0f : p48;
            p->motion[1] = both_zero ? kTwoPi : p52;
            p->motion[2] = p56;
            break;
        case 8: {
            // Turns the velocity into speed, elevation and heading. A velocity of (3, 4, 0) has
            // speed 5, flat length 3, elevation atan2(4, 3), about 0.927, and heading 0. A
            // negative p48 only reverses the sign of the speed; its magnitude is kept in
            // motion[3].
            const Vec& v = p->velocity;
            float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            const float flat = std::sqrt(v.x * v.x + v.z * v.z);
            const float elevation = flat < FLT_MIN ? signed_half_pi(v.y) : std::atan2(v.y, flat);
            const float heading = std::fabs(v.x) < FLT_MIN ? signed_half_pi(v.z) : std::atan2(v.z, v.x);
            if (p48 < 0.0f) speed = -speed;
            p->motion[0] = speed;
            p->motion[1] = elevation;
            p->motion[2] = heading;
            p->motion[3] = std::fabs(p48);
            p->motion[4] = p52;
            break;
        }
        default:
            break;
    }
}

PsTransform* take_transform() {
    PsTransform* t = g_ps.transform_free;
    if (t != nullptr) {
        g_ps.transform_free = t->next;
        std::memset(t, 0, sizeof(PsTransform));
    } else {
        // A pool size below PsTransform is raised to it, so that the fields always fit. The result
        // is null when the heap has no memory.
        t = static_cast<PsTransform*>(zeroed_block(g_ps.transform_size < sizeof(PsTransform)
                                                       ? static_cast<uint32_t>(sizeof(PsTransform))
                                                       : g_ps.transform_size));
    }
    return t;
}

// The particle holds its own reference to the joint. The kPsFollowsJoint bit is set even when jobj
// is null, so the bit alone does not prove that there is a joint.
void attach_joint(PsParticle* p, SBL_JObj* jobj) {
    p->jobj = jobj;
    if (jobj != nullptr) SBL_ObjAddRef(jobj);
    p->kind = static_cast<uint16_t>(p->kind | kPsFollowsJoint);
}

}  // namespace

// Checks the data before writing to the bank, so a return of -1 leaves the earlier contents in
// place. The blocks are kept as pointers, and particles point into the form data as well, so that
// data must stay in memory while either is in use.
int32_t psInitDataBanks(int32_t index, PsBlock form, PsBlock groups, const void* texgroups, PsBlock imagegroups,
                        char* message, uint32_t message_size) {
    if (index < 0 || index >= kPsBanks) {
        platform::write_error(message, message_size, "Particle bank %d is outside the 64 banks.", index);
        return -1;
    }
    if (!fits(groups, 0, 4) || !fits(form, 0, 12)) {
        platform::write_error(message, message_size,
                              "The form or group data of particle bank %d is too short for its header.", index);
        return -1;
    }
    const int32_t group_count = rd32(groups.data);
    if (group_count < 0 || !fits(groups, 4, 4ll * group_count)) {
        platform::write_error(message, message_size, "The group table of particle bank %d runs past its data.", index);
        return -1;
    }
    // Image groups are optional, but when present their count must equal that of the groups. A
    // mismatch goes to OSPanicAbort and is not returned as an error.
    if (imagegroups.data != nullptr) {
        if (!fits(imagegroups, 0, 4) || rd32(imagegroups.data) != group_count) {
            OSPanicAbort(kFile, __LINE__, "illigal form data (strange number of group)\n");
        }
    }
    const uint16_t version = rd16(form.data);
    int32_t count = 0;
    int64_t table = 0;
    if (version == 0) {
        count = rd32(form.data + 4);
        table = 8;
    } else if (version >= 64 && version <= 67) {
        // These versions number their forms from first. The table base is moved back by first
        // entries so that form numbers can index it directly: with first 2 and 5 entries, count is
        // 7, table is 4, and form 2 is read at 4 + 8 = 12.
        const int32_t first = rd32(form.data + 4);
        count = static_cast<int32_t>(static_cast<int64_t>(first) + rd32(form.data + 8));
        table = 12 - 4ll * first;
    } else {
        OSPanicAbort(kFile, __LINE__, "psInitDataBanks: unknown version\n");
    }
    if (count < 0 || !fits(form, table, 4ll * count)) {
        platform::write_error(message, message_size, "The form table of particle bank %d runs past its data.", index);
        return -1;
    }
    PsDataBank& bank = g_ps.banks[index];
    bank.texgroups = texgroups;
    bank.group_count = group_count;
    bank.groups = groups;
    bank.image_groups = imagegroups;
    bank.form_count = count;
    bank.forms = form;
    bank.form_table = static_cast<uint32_t>(table);
    return index;
}

// Adds n zeroed particle-sized blocks to the spare chain, stopping early if the heap runs out,
// then empties every bank and joint slot.
void psResetDataBanks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        auto* record = static_cast<SpareRecord*>(zeroed_block(sizeof(PsParticle)));
        if (record == nullptr) break;
        record->next = g_ps.spare;
        g_ps.spare = record;
    }
    for (PsDataBank& bank : g_ps.banks) bank = PsDataBank{};
    for (SBL_JObj*& joint : g_ps.joints) joint = nullptr;
}

// Starts a new free list and forgets the live particles, the listed ones and the camera. A camera
// must therefore be set after this call.
void psInitParticlePool(int32_t n) {
    g_ps.free_list = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        auto* p = static_cast<PsParticle*>(zeroed_block(sizeof(PsParticle)));
        if (p == nullptr) break;
        p->next = g_ps.free_list;
        g_ps.free_list = p;
    }
    g_ps.live = nullptr;
    g_ps.live_count = 0;
    g_ps.live_peak = 0;
    g_ps.listed = nullptr;
    g_ps.camera = nullptr;
}

// Returns how many transforms were made, which is less than n if the heap runs out.
int32_t psInitTransformPool(int32_t n, uint32_t size) {
    g_ps.transform_size = size;
    g_ps.transform_free = nullptr;
    int32_t made = 0;
    for (; made < n; ++made) {
        auto* t = static_cast<PsTransform*>(zeroed_block(size < sizeof(PsTransform) ? sizeof(PsTransform) : size));
        if (t == nullptr) break;
        t->next = g_ps.transform_free;
        g_ps.transform_free = t;
    }
    g_ps.transform_live = 0;
    g_ps.transform_peak = 0;
    return made;
}

// Takes a record only after the bank, generator and form have been checked, so a refused request
// changes neither the pool nor the counts.
PsParticle* psCreateParticle(int32_t generator, int32_t bank_index, int32_t form_index) {
    if (bank_index < 0 || bank_index >= kPsBanks || generator < 0 || generator >= kPsGenerators) return nullptr;
    const PsDataBank& bank = g_ps.banks[bank_index];
    if (form_index < 0 || form_index >= bank.form_count) return nullptr;
    const uint8_t* f = form_record(bank, form_index);
    if (f == nullptr) return nullptr;

    PsParticle* p = g_ps.free_list;
    if (p != nullptr) {
        g_ps.free_list = p->next;
        std::memset(p, 0, sizeof(PsParticle));
    } else {
        p = static_cast<PsParticle*>(zeroed_block(sizeof(PsParticle)));
        if (p == nullptr) return nullptr;
    }
    ++g_ps.live_count;
    if (g_ps.live_count > g_ps.live_peak) g_ps.live_peak = g_ps.live_count;
    if (g_ps.live == nullptr) {
        g_ps.live = p;
    } else {
        // A new particle goes directly behind the head, not in front of it: creating A, B and C
        // leaves the list as A, C, B.
        p->next = g_ps.live->next;
        g_ps.live->next = p;
    }

    const auto next_serial = static_cast<uint16_t>(g_ps.serial + 1);  // wraps as the console's half-word does
    // A serial that wraps to 0 is raised to kPsFirstSerial if it falls below it. The counter moves
    // before it is used, so the first particle after SBL_ParticleHookSetup gets kPsFirstSerial +
    // 1.
    g_ps.serial = next_serial < kPsFirstSerial ? kPsFirstSerial : next_serial;
    p->serial = g_ps.serial;
    // Only the kind bits are taken from the form; kPsHasTransform and kPsFollowsJoint are added by
    // code later.
    p->kind = static_cast<uint16_t>(rd16(f) & kPsKindMask);
    p->texgroup = f[2];
    p->form_u16_4 = rd16(f + 4);
    p->form_u16_6 = rd16(f + 6);
    p->flags = static_cast<uint32_t>(rd32(f + 8));
    if (group_marked(bank, p->texgroup)) p->flags |= kFlagMarkedGroup;
    p->form_f12 = rdf(f + 12);
    p->form_f16 = rdf(f + 16);
    p->velocity = {rdf(f + 20), rdf(f + 24), rdf(f + 28)};
    p->form_f32 = rdf(f + 32);
    p->form_f36 = rdf(f + 36);
    p->start = rdf(f + 40);
    p->form_f44 = rdf(f + 44);
    // Points into the bank's form data and is not a copy.
    p->extra = f + kFormBytes;
    p->bank = static_cast<uint8_t>(bank_index);
    p->generator = static_cast<uint8_t>(generator);

    // With the flag set, the phase is fixed by start: -0.5 gives 1, -1 gives 0, and zero or more
    // gives a value just under 1. The difference matters to psGetVelocityAngle, which returns a
    // phase below 1 unchanged and works out an angle only from 1 upwards.
    if (p->flags & kFlagFixedPhase) {
        if (p->start < 0.0f) {
            p->phase = p->start + 1.0f > kEpsilon ? 1.0f : 0.0f;
        } else {
            p->phase = 0.99999988f;
        }
    } else {
        // A random number is drawn only when start is not negative, so forms with a negative start
        // leave the random sequence untouched.
        p->phase = p->start < 0.0f ? 0.0f : SBL_Randf();
    }
    set_motion(p, f);

    if (p->flags & kFlagTransform) {
        p->kind = static_cast<uint16_t>(p->kind | kPsHasTransform);
        PsTransform* t = take_transform();
        // Without memory for a transform the particle is still returned, with p->transform null.
        if (t != nullptr) {
            t->owner = p;
            t->scale[0] = t->scale[1] = t->scale[2] = 1.0f;
            t->argument = 0;
            t->state = 1;
            // Copies the particle's serial, so this must come after the serial has been assigned.
            t->serial = p->serial;
            t->attached = 1;
            p->transform = t;
            ++g_ps.transform_live;
            if (g_ps.transform_live > g_ps.transform_peak) g_ps.transform_peak = g_ps.transform_live;
        }
    }
    return p;
}

PsParticle* psCreateJointParticle(int32_t generator, int32_t bank, int32_t form, SBL_JObj* jobj) {
    PsParticle* p = psCreateParticle(generator, bank, form);
    if (p != nullptr) attach_joint(p, jobj);
    return p;
}

// Also appends the particle to the listed chain, which thus stays in creation order. Each call
// walks to the tail, so its cost grows with the length of the list.
PsParticle* psCreateJointParticleListed(int32_t generator, int32_t bank, int32_t form, SBL_JObj* jobj) {
    PsParticle* p = psCreateJointParticle(generator, bank, form, jobj);
    if (p == nullptr) return nullptr;
    if (g_ps.listed == nullptr) {
        g_ps.listed = SBL_SListPush(nullptr, p);
    } else {
        SBL_SList* last = g_ps.listed;
        while (last->next != nullptr) last = last->next;
        SBL_SListInsertAfter(last, p);
    }
    return p;
}

// Slots are numbered from 1 here: slot 3 is stored in joints[2], which psGetJointSlot(2) returns.
// Slot 0 only removes the joint, and numbers above kPsJointSlots are ignored.
void psSetParticleJoint(SBL_JObj* jobj, uint32_t slot) {
    if (slot > kPsJointSlots) return;
    // The joint first leaves any slot it already holds, along with that slot's reference, so it
    // ends up in one slot at most.
    for (SBL_JObj*& held : g_ps.joints) {
        if (held == jobj && held != nullptr) {
            SBL_JObjUnref(held);
            held = nullptr;
        }
    }
    if (slot == 0 || jobj == nullptr) return;
    SBL_ObjAddRef(jobj);
    g_ps.joints[slot - 1] = jobj;
}

// The state holds one reference to the current camera. Passing null releases it and leaves no
// camera.
void psSetCamera(SBL_CObj* cobj) {
    if (g_ps.camera != nullptr) SBL_CObjUnref(g_ps.camera);
    g_ps.camera = cobj;
    if (cobj != nullptr) SBL_ObjAddRef(cobj);
}

// Gives the stored phase when it is below 1, and otherwise the angle of the velocity in the y-z
// plane. Kind 1 and a near-zero velocity give 0; (0, 1, 0) has no z part and gives kHalfPi.
float psGetVelocityAngle(const PsParticle* p) {
    SBL_ASSERT(kFile, p);
    if (p->phase < 1.0f) return p->phase;
    if ((p->kind & kPsKindMask) == 1) return 0.0f;
    const Vec& v = p->velocity;
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) <= kEpsilon) return 0.0f;
    if (std::fabs(v.z) < FLT_MIN) return signed_half_pi(v.y);
    return std::atan2(v.y, v.z);
}

// Wipes the state, then connects the joint and particle callbacks to the functions above. The
// pools start empty, so particles and transforms come from the heap on first use.
void SBL_ParticleHookSetup(SBL_CObj* camera) {
    g_ps = ParticleState{};
    g_ps.serial = kPsFirstSerial;
    psResetDataBanks(0);
    psInitParticlePool(0);
    psInitTransformPool(0, sizeof(PsTransform));
    // Particles made through this callback join the listed chain, while those from the joint
    // callback below do not.
    SBL_SetPtclCallback([](int generator, uint32_t bank, uint32_t form, SBL_JObj* jobj) {
        psCreateJointParticleListed(generator, static_cast<int32_t>(bank), static_cast<int32_t>(form), jobj);
    });
    SBL_JObjSetParticleCallback([](int generator, uint32_t bank, uint32_t form, SBL_JObj* jobj) {
        psCreateJointParticle(generator, static_cast<int32_t>(bank), static_cast<int32_t>(form), jobj);
    });
    // The track bits serve as the 1-based slot number, and the float argument is ignored.
    SBL_JObjSetUserTrackCallback([](SBL_JObj* jobj, uint32_t bits, const float*) { psSetParticleJoint(jobj, bits); });
    // This comes last because psInitParticlePool clears the camera.
    psSetCamera(camera);
}

// Counts from 0, unlike the slot argument of psSetParticleJoint. The joint is returned without an
// added reference.
SBL_JObj* psGetJointSlot(int32_t index) { return index >= 0 && index < kPsJointSlots ? g_ps.joints[index] : nullptr; }
SBL_CObj* psGetCamera() { return g_ps.camera; }
// Points into the shared table, so the contents change when the bank is loaded again or reset.
const PsDataBank* psGetDataBank(int32_t index) { return index >= 0 && index < kPsBanks ? &g_ps.banks[index] : nullptr; }

PsStats psGetStats() {
    return {g_ps.live_count, g_ps.live_peak, g_ps.transform_live, g_ps.transform_peak, g_ps.serial,
            g_ps.transform_size};
}

// Counts by walking the chain, as no running total is kept.
int32_t psListedCount() {
    int32_t n = 0;
    for (SBL_SList* l = g_ps.listed; l != nullptr; l = l->next) ++n;
    return n;
}
