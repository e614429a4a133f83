// Two copies of one skinned joint description in one model, as a props group
// holds two copies of a monster: each copy's skin must bind the joints of its
// own copy, or one copy would be drawn by the other's bones.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "platform/dvd/dvd_disc.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/sbl_model_fixture.h"

namespace {

constexpr int32_t kCopiesCard = 0x124;
constexpr int32_t kCopiesSlot = 4;

bool holds(const SBL_JObj* tree, const SBL_JObj* joint) {
    for (const SBL_JObj* j = tree; j != nullptr; j = j->next)
        if (j == joint || (!(j->flags & JOBJ_INSTANCE) && holds(j->child, joint))) return true;
    return false;
}

// The joints that the envelopes of the copy's skinned shapes name: how many, and how many lie outside it.
void bound_joints(const SBL_JObj* copy, const SBL_JObj* j, int* named, int* outside) {
    for (; j != nullptr; j = j->next) {
        for (const SBL_DObj* d = j->u.dobj; d != nullptr; d = d->next)
            for (const SBL_PObj* p = d->pobj; p != nullptr; p = p->next) {
                if ((p->flags & POBJ_KIND_MASK) != POBJ_ENVELOPE) continue;
                for (const SBL_EnvelopeList* l = p->u.envelope_list; l != nullptr; l = l->next)
                    for (const SBL_Envelope* e = l->envelope; e != nullptr; e = e->next) {
                        ++*named;
                        *outside += !holds(copy, e->jobj);
                    }
            }
        bound_joints(copy, j->child, named, outside);
    }
}

TEST(ModelCopies, EachCopyOfASkinnedDescriptionBindsItsOwnJoints) {
    test_support::TempDir dir;
    test_support::FakePortServices port;
    model_test_memory();
    model_layer_forget();
    const uint16_t saved_card = monster_card_numbers[0];
    monster_card_numbers[0] = kCopiesCard;
    std::vector<uint8_t> member = sbl_skinned_copies_scene_archive();
    member.resize(kModelWindowBytes, 0);
    ASSERT_TRUE(model_test_disc(dir.file("disc.gcm"), {{"Model/MONSTER.MRG", member}}));
    ASSERT_EQ(model_slot_create(kCopiesSlot), 1);
    ASSERT_EQ(model_load(kCopiesSlot, kCopiesCard), 1);
    dvd_pump();
    const ModelSlot* s = model_slot(kCopiesSlot);
    ASSERT_EQ(model_is_loaded(kCopiesSlot), 1);
    const SBL_JObj* first = s->root->child;
    ASSERT_NE(first, nullptr);
    const SBL_JObj* second = first->next;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->child, second->child);
    EXPECT_EQ(first->child->desc, second->child->desc);
    for (const SBL_JObj* copy : {first, second}) {
        int named = 0, outside = 0;
        bound_joints(copy->child, copy->child, &named, &outside);
        EXPECT_EQ(named, 3) << "one envelope of one bone and one of two";
        EXPECT_EQ(outside, 0);
    }
    model_slot_unload(kCopiesSlot);
    monster_card_numbers[0] = saved_card;
    dvd_shutdown();
    dvd_close_disc();
}

}  // namespace
