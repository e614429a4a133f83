#pragma once
// Particles: form data banks, pools of particle and transform records, eight
// joint slots that particles follow and the camera they face. Joints with
// particle data ask for particles through the joint hooks; update and drawing
// belong to whoever loads banks. Main thread only.
#include <cstdint>

#include "game/sbl/mtx.h"

struct SBL_JObj;
struct SBL_CObj;
struct PsTransform;

inline constexpr int32_t kPsBanks = 64;
inline constexpr int32_t kPsJointSlots = 8;
inline constexpr int32_t kPsGenerators = 8;
inline constexpr uint16_t kPsFirstSerial = 256;

struct PsParticle {
    PsParticle* next;
    uint32_t flags;
    float start;
    float phase;
    SBL_JObj* jobj;
    uint16_t form_u16_4;
    uint16_t kind;  // low 4 bits kind; bit 8 has a transform record, bit 9 follows a joint
    uint8_t bank;
    uint8_t generator;
    uint8_t texgroup;
    uint16_t serial;
    uint16_t form_u16_6;
    const uint8_t* extra;
    uint32_t zero0[2];
    Vec velocity;
    float form_f12, form_f16, form_f44, form_f32, form_f36;
    uint32_t zero1;
    PsTransform* transform;
    uint32_t zero2;
    float motion[9];  // kind 5: current (3), start (3), a zeroed block (3)
    uint32_t motion_mask;
};

struct PsTransform {
    PsTransform* next;
    PsParticle* owner;
    uint32_t zero[3];
    float scale[3];
    uint8_t argument;
    uint8_t zero_byte;
    uint16_t state;
    uint32_t zero_word;
    uint16_t serial;
    uint8_t attached;
};

inline constexpr uint16_t kPsKindMask = 0x000F;
inline constexpr uint16_t kPsHasTransform = 1u << 8;
inline constexpr uint16_t kPsFollowsJoint = 1u << 9;

// A block of bank data and its length in bytes. Tables inside hold 32-bit
// host-order byte offsets from the block's start (0: an empty entry).
struct PsBlock {
    const uint8_t* data;
    uint32_t size;
};

struct PsDataBank {
    const void* texgroups;
    int32_t group_count;
    PsBlock groups;        // count word, then one offset per group
    PsBlock image_groups;  // none, or count word then entries
    int32_t form_count;
    PsBlock forms;          // the form block
    uint32_t form_table;    // byte position of the form table in the form block
};

struct PsStats {
    uint16_t live, peak;
    uint16_t transform_live, transform_peak;
    uint16_t serial;
    uint32_t transform_size;
};

// Returns the index, or -1 when the blocks do not hold their tables (a
// sentence in `message`). Count mismatches and unknown versions are fatal.
int32_t psInitDataBanks(int32_t index, PsBlock form, PsBlock groups, const void* texgroups, PsBlock imagegroups,
                        char* message, uint32_t message_size);
void psResetDataBanks(int32_t n);
void psInitParticlePool(int32_t n);
int32_t psInitTransformPool(int32_t n, uint32_t size);
PsParticle* psCreateParticle(int32_t generator, int32_t bank, int32_t form);
PsParticle* psCreateJointParticle(int32_t generator, int32_t bank, int32_t form, SBL_JObj* jobj);
PsParticle* psCreateJointParticleListed(int32_t generator, int32_t bank, int32_t form, SBL_JObj* jobj);
void psSetParticleJoint(SBL_JObj* jobj, uint32_t slot);
void psSetCamera(SBL_CObj* cobj);
float psGetVelocityAngle(const PsParticle* particle);

// The game's one-time set-up: state cleared, pools made, the three joint hooks
// installed and `camera` given to the module.
void SBL_ParticleHookSetup(SBL_CObj* camera);

SBL_JObj* psGetJointSlot(int32_t index);
SBL_CObj* psGetCamera();
const PsDataBank* psGetDataBank(int32_t index);
PsStats psGetStats();
// The particles created through the listing hook, oldest first.
int32_t psListedCount();
