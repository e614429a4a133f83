/*
 * Assembles small particle banks in memory, byte for byte in the big-endian layout a file has,
 * then loads them and checks the particles made from them. Blocks go from form_block and
 * group_block through psInitDataBanks, and psCreateParticle then reads a form by bank and index.
 * The particle module keeps its banks, lists, counters, joint slots and callbacks in shared state,
 * so the fixture resets memory and runs the hook setup before a test and clears the callbacks
 * after it. Later tests cover damaged banks, some refused with a message and some ending in a
 * panic.
 */
#include <gtest/gtest.h>

#include <bit>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/particle.h"
#include "platform/base/byte_order.h"
#include "tests/support/sbl_heap.h"

namespace {


// One form of the bank, in the byte positions creation reads.
struct Form {
    // The low bits choose the motion; 0x31 still creates a particle of kind 1.
    uint16_t kind = 0;
    uint8_t group = 0;
    uint32_t flags = 0;
    float velocity[3] = {0, 0, 0};
    float start = 0.5f;
    float motion[3] = {0, 0, 0};
};

// Bank data as the file holds it: big-endian.
template <typename T>
void put(std::vector<uint8_t>& b, size_t at, T v) {
    // Picks the width from the type. The bit cast accepts only 4-byte types, so a value of another
    // size fails to compile instead of being written wrongly, and a float keeps its exact bits.
    if constexpr (sizeof(T) == 2) {
        platform::store_be16(b.data() + at, static_cast<uint16_t>(v));
    } else {
        platform::store_be32(b.data() + at, std::bit_cast<uint32_t>(v));
    }
}

// A version-0 form block: header, the offset table, then 64 bytes per form.
std::vector<uint8_t> form_block(const std::vector<Form>& forms) {
    // Offsets count from the start of the block. With one form the table is at 8, the form at 12,
    // and the block is 76 bytes long.
    const size_t table = 8, first = table + 4 * forms.size();
    // The vector starts out zeroed, which supplies version 0 and leaves the fields not written
    // below at zero.
    std::vector<uint8_t> b(first + 64 * forms.size());
    put<int32_t>(b, 4, static_cast<int32_t>(forms.size()));
    for (size_t i = 0; i < forms.size(); ++i) {
        const size_t f = first + 64 * i;
        put<int32_t>(b, table + 4 * i, static_cast<int32_t>(f));
        put<uint16_t>(b, f, forms[i].kind);
        // A single byte, so it needs no swapping.
        b[f + 2] = forms[i].group;
        put<uint32_t>(b, f + 8, forms[i].flags);
        for (int k = 0; k < 3; ++k) put<float>(b, f + 20 + 4 * k, forms[i].velocity[k]);
        put<float>(b, f + 40, forms[i].start);
        for (int k = 0; k < 3; ++k) put<float>(b, f + 48 + 4 * k, forms[i].motion[k]);
    }
    return b;
}

// Two texture groups; the second has its marker half-word set.
std::vector<uint8_t> group_block() {
    // A count and two offsets take 12 bytes, then come two groups of 24, at 12 and 36. The marker
    // is the last half-word of the second group, at 58.
    std::vector<uint8_t> b(12 + 2 * 24);
    put<int32_t>(b, 0, 2);
    put<int32_t>(b, 4, 12);
    put<int32_t>(b, 8, 36);
    put<uint16_t>(b, 36 + 22, 1);
    return b;
}

class SblParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so that the setup after it works on fresh memory.
        sbl_test_reset_memory();
        SBL_ParticleHookSetup(nullptr);
    }
    void TearDown() override {
        // These callbacks are module-wide and would otherwise still be installed when the next
        // test runs.
        SBL_SetPtclCallback(nullptr);
        SBL_JObjSetParticleCallback(nullptr);
        SBL_JObjSetUserTrackCallback(nullptr);
    }
    int32_t load(const std::vector<Form>& forms) {
        // The bytes are kept in members because creation reads the forms later on; local vectors
        // would be gone by then.
        forms_ = form_block(forms);
        groups_ = group_block();
        char message[200] = "";
        const int32_t bank = psInitDataBanks(3, {forms_.data(), static_cast<uint32_t>(forms_.size())},
                                             {groups_.data(), static_cast<uint32_t>(groups_.size())}, nullptr,
                                             {nullptr, 0}, message, sizeof(message));
        // Success returns the bank number that was asked for, and -1 means refusal, with the
        // reason in message.
        EXPECT_EQ(bank, 3) << message;
        return bank;
    }
    std::vector<uint8_t> forms_, groups_;
};

TEST_F(SblParticleTest, JointRequestsBeforeAnyBankCreateNothing) {
    SBL_Joint desc{};
    desc.flags = JOBJ_PARTICLES;
    desc.scale = {1, 1, 1};
    // Read big-endian, the entry is 0x81 = 129: the low six bits give bank 1, and 129 >> 6 gives
    // generator 2.
    static uint8_t entry[4] = {0x00, 0x00, 0x00, 0x81};  // bank 1, generator 2, as the file holds it
    desc.u.ptcl = entry;
    SBL_JObj* j = SBL_JObjLoadJoint(&desc);
    SBL_JObjDisp(j, nullptr, 7, 0);
    EXPECT_EQ(entry[0], 0x00);  // started once, through the module's hook
    const PsStats stats = psGetStats();
    EXPECT_EQ(stats.live, 0);
    // No particle was made, so not even a serial number has been used up.
    EXPECT_EQ(stats.serial, kPsFirstSerial);
    EXPECT_EQ(psListedCount(), 0);
    EXPECT_EQ(psCreateParticle(0, 64, 0), nullptr);
    EXPECT_EQ(psCreateParticle(8, 0, 0), nullptr);
    SBL_JObjUnref(j);
}

TEST_F(SblParticleTest, JointSlotsHoldOneReferenceInOneSlot) {
    SBL_JObj* j = SBL_JObjAlloc();
    psSetParticleJoint(j, 1);
    psSetParticleJoint(j, 3);
    // The setter counts slots from 1 and the getter from 0, so slot 3 is index 2. Moving the joint
    // empties its former slot, and its count stays at 1 instead of rising to 2.
    for (int i = 0; i < kPsJointSlots; ++i) EXPECT_EQ(psGetJointSlot(i), i == 2 ? j : nullptr) << i;
    EXPECT_EQ(j->obj.ref_count, 1);
    psSetParticleJoint(j, 9);  // above 8: ignored
    EXPECT_EQ(psGetJointSlot(2), j);
    // Slot 0 means no slot: the joint is taken out and its reference given back.
    psSetParticleJoint(j, 0);
    EXPECT_EQ(psGetJointSlot(2), nullptr);
    EXPECT_EQ(j->obj.ref_count, 0);
    SBL_JObjUnref(j);

    SBL_CObj* c = SBL_CObjAlloc();
    psSetCamera(c);
    EXPECT_EQ(c->obj.ref_count, 1);
    // Setting null releases the camera that was held before.
    psSetCamera(nullptr);
    EXPECT_EQ(c->obj.ref_count, 0);
    SBL_CObjUnref(c);
}

TEST_F(SblParticleTest, CreationCopiesTheFormAndSetsMotionByKind) {
    Form plain;  // kind 0, zero motion: the full turn
    Form spin;
    spin.kind = 0x31;  // kind 1 in the low bits
    spin.motion[0] = 1, spin.motion[1] = 2, spin.motion[2] = 3;
    Form wave;
    wave.kind = 5;
    wave.motion[0] = -1, wave.motion[1] = 2, wave.motion[2] = -3;
    Form flight;
    flight.kind = 8;
    flight.velocity[0] = 3, flight.velocity[2] = 4;
    flight.motion[0] = -2, flight.motion[1] = 0.25f;
    Form fixed;
    // Group 1 is the one with the marker, and this is the only form here with any flags set.
    fixed.group = 1;
    fixed.flags = 0x100 | 0x20000;
    const int32_t bank = load({plain, spin, wave, flight, fixed});

    PsParticle* p = psCreateParticle(1, bank, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->serial, 257);
    EXPECT_EQ(p->motion[0], 0.0f);
    // Two zero limits stand for no limit, so the range becomes 0 to a full turn.
    EXPECT_EQ(p->motion[1], kTwoPi);
    EXPECT_GE(p->phase, 0.0f);
    EXPECT_LT(p->phase, 1.0f);
    EXPECT_EQ(p->generator, 1);
    EXPECT_EQ(p->bank, 3);
    EXPECT_EQ(p->flags & 0x10u, 0u);

    p = psCreateParticle(0, bank, 1);
    EXPECT_EQ(p->kind, 1);
    EXPECT_EQ((std::vector<float>{p->motion[0], p->motion[1], p->motion[2]}), (std::vector<float>{1, 2, 3}));

    p = psCreateParticle(0, bank, 2);
    // Kind 5 keeps its three values twice, in motion[0..2] and again in motion[3..5].
    EXPECT_EQ((std::vector<float>(p->motion, p->motion + 6)), (std::vector<float>{-1, 2, -3, -1, 2, -3}));
    // One bit per negative component: the first and third are negative, so 1 + 4 = 5.
    EXPECT_EQ(p->motion_mask, 5u);

    p = psCreateParticle(0, bank, 3);
    // The speed is the length of (3, 0, 4), which is 5. The form's -2 turns it into -5 and is
    // itself stored as a positive 2.
    EXPECT_EQ(p->motion[0], -5.0f);  // a negative radial speed flips the speed
    EXPECT_EQ(p->motion[1], 0.0f);
    EXPECT_FLOAT_EQ(p->motion[2], std::atan2(4.0f, 3.0f));
    EXPECT_EQ(p->motion[3], 2.0f);
    EXPECT_EQ(p->motion[4], 0.25f);

    p = psCreateParticle(0, bank, 4);
    // Flag 0x100 with a start of 0.5 gives a phase just below one, not 0.5.
    EXPECT_EQ(p->phase, 0.99999988f);
    EXPECT_EQ(p->flags & 0x10u, 0x10u);  // its texture group carries the marker
    EXPECT_EQ(p->kind & kPsHasTransform, kPsHasTransform);
    // Asserted, since the lines below read through the pointer.
    ASSERT_NE(p->transform, nullptr);
    // The transform points back at its particle and carries the same serial number, so the two can
    // be matched from either side.
    EXPECT_EQ(p->transform->owner, p);
    EXPECT_EQ(p->transform->attached, 1);
    EXPECT_EQ(p->transform->scale[1], 1.0f);
    EXPECT_EQ(p->transform->serial, p->serial);
    EXPECT_EQ(p->transform->state, 1);
    EXPECT_EQ(p->transform->argument, 0);

    const PsStats stats = psGetStats();
    EXPECT_EQ(stats.live, 5);
    EXPECT_EQ(stats.peak, 5);
    EXPECT_EQ(stats.transform_live, 1);
    // The bank holds forms 0 to 4, so index 5 yields null and no particle.
    EXPECT_EQ(psCreateParticle(0, bank, 5), nullptr);
}

TEST_F(SblParticleTest, LaterParticlesAreLinkedDirectlyBehindTheFirst) {
    const int32_t bank = load({Form{}});
    PsParticle* first = psCreateParticle(0, bank, 0);
    PsParticle* second = psCreateParticle(0, bank, 0);
    PsParticle* third = psCreateParticle(0, bank, 0);
    // The first particle stays at the head and a new one is inserted right after it, giving first,
    // third, second. Code walking the list must not expect creation order.
    EXPECT_EQ(first->next, third);
    EXPECT_EQ(third->next, second);
    EXPECT_EQ(second->next, nullptr);
}

TEST_F(SblParticleTest, PhaseAndVelocityAngle) {
    struct Case {
        uint32_t flags;
        float start;
        float phase;
    };
    // With 0x100 set, -0.5 gives a full 1.0 while 2.0 stops just short of it; -1.0 gives 0 with or
    // without the flag.
    const Case cases[] = {{0x100, -0.5f, 1.0f}, {0x100, -1.0f, 0.0f}, {0x100, 2.0f, 0.99999988f}, {0, -1.0f, 0.0f}};
    std::vector<Form> forms;
    for (const Case& c : cases) {
        Form f;
        f.flags = c.flags;
        f.start = c.start;
        forms.push_back(f);
    }
    const int32_t bank = load(forms);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(psCreateParticle(0, bank, i)->phase, cases[i].phase) << i;

    PsParticle p{};
    p.phase = 1.0f;
    // The angle is taken from y over z: 2 and 2 give an eighth of a turn. In the next case x = 5
    // plays no part, and y = -2 with z = 0 gives minus a quarter turn.
    p.velocity = {0, 2, 2};
    EXPECT_FLOAT_EQ(psGetVelocityAngle(&p), 0.7853982f);
    p.velocity = {5, -2, 0};
    EXPECT_FLOAT_EQ(psGetVelocityAngle(&p), -1.5707964f);
    p.velocity = {0, 0, 0};
    // No velocity has no direction, and the answer is defined as 0.
    EXPECT_EQ(psGetVelocityAngle(&p), 0.0f);
    // Kind 1 ignores the velocity and answers from the phase: 0.25 comes back unchanged, while 1.0
    // comes back as 0.
    p.kind = 1;
    p.velocity = {0, 2, 2};
    EXPECT_EQ(psGetVelocityAngle(&p), 0.0f);
    p.phase = 0.25f;
    EXPECT_EQ(psGetVelocityAngle(&p), 0.25f);
}

TEST_F(SblParticleTest, JointParticlesHoldTheirJointAndTheListedOnesAreKept) {
    const int32_t bank = load({Form{}});
    SBL_JObj* j = SBL_JObjAlloc();
    PsParticle* a = psCreateJointParticle(0, bank, 0, j);
    PsParticle* b = psCreateJointParticleListed(0, bank, 0, j);
    EXPECT_EQ(a->jobj, j);
    EXPECT_EQ(b->kind & kPsFollowsJoint, kPsFollowsJoint);
    // Each particle holds its own reference to the joint, so the joint cannot go away while either
    // one follows it.
    EXPECT_EQ(j->obj.ref_count, 2);
    // Only the particle made by the listed variant is counted.
    EXPECT_EQ(psListedCount(), 1);
}

TEST_F(SblParticleTest, BanksThatDoNotHoldTheirTablesAreRefused) {
    std::vector<uint8_t> forms = form_block({Form{}});
    std::vector<uint8_t> groups = group_block();
    char message[200] = "";
    // Forty offsets after the 8-byte header would need 168 bytes, and the block has 76.
    put<int32_t>(forms, 4, 40);  // more forms than the block holds
    EXPECT_EQ(psInitDataBanks(0, {forms.data(), static_cast<uint32_t>(forms.size())},
                              {groups.data(), static_cast<uint32_t>(groups.size())}, nullptr, {nullptr, 0}, message,
                              sizeof(message)),
              -1);
    EXPECT_STREQ(message, "The form table of particle bank 0 runs past its data.");
    // The valid count goes back in first, so that only the offset is wrong in the next step.
    put<int32_t>(forms, 4, 1);
    put<int32_t>(forms, 8, 4000);  // the form's offset points outside
    ASSERT_EQ(psInitDataBanks(0, {forms.data(), static_cast<uint32_t>(forms.size())},
                              {groups.data(), static_cast<uint32_t>(groups.size())}, nullptr, {nullptr, 0}, message,
                              sizeof(message)),
              0);
    // A bad form offset does not stop the bank from loading; it is caught when that form is asked
    // for, and creation returns null.
    EXPECT_EQ(psCreateParticle(0, 0, 0), nullptr);
    EXPECT_EQ(psInitDataBanks(64, {forms.data(), 12}, {groups.data(), 4}, nullptr, {nullptr, 0}, message,
                              sizeof(message)),
              -1);
}

TEST_F(SblParticleTest, UnknownVersionsAndGroupMismatchesAreFatal) {
    std::vector<uint8_t> forms = form_block({Form{}});
    std::vector<uint8_t> groups = group_block();
    const PsBlock f{forms.data(), static_cast<uint32_t>(forms.size())};
    const PsBlock g{groups.data(), static_cast<uint32_t>(groups.size())};
    // The group block holds 2 groups. A stored 3 differs from that in either byte order, so the
    // host's own order does no harm here.
    int32_t wrong_count = 3;
    const PsBlock images{reinterpret_cast<const uint8_t*>(&wrong_count), 4};
    // The line number is matched loosely, so edits to the module do not break the test, but the
    // path and the wording have to match, including the spelling of the message.
    SBL_EXPECT_PANIC(psInitDataBanks(0, f, g, nullptr, images, nullptr, 0),
                     "PANIC in \"port/core/src/sysbase/baselib/particle\\.cpp\" on line [0-9]+\\.\\s+"
                     "illigal form data \\(strange number of group\\)");
    // The version is the first half-word. The block f points at these same bytes, so it sees the
    // change without being rebuilt.
    put<uint16_t>(forms, 0, 63);
    SBL_EXPECT_PANIC(psInitDataBanks(0, f, g, nullptr, {nullptr, 0}, nullptr, 0),
                     "PANIC in \"port/core/src/sysbase/baselib/particle\\.cpp\" on line [0-9]+\\.\\s+"
                     "psInitDataBanks: unknown version");
}

}  // namespace
