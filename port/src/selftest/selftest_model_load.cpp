/*
 * Loads a model in one call by queueing the request, pumping the disc queue and only then testing
 * the slot's pending flag; a served request does not by itself mean a usable model.
 */
#include "port/src/selftest/selftest_model_load.h"

#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_slots.h"

namespace {
constexpr int64_t kArchiveHeaderBytes = 32;
}  // namespace

bool selftest_monster_archive_on_disc() { return dvd_file_length(kSelftestMonsterArchive) >= kArchiveHeaderBytes; }

bool selftest_model_load(int32_t slot, int32_t model) {
    if (model_slot(slot) == nullptr && model_slot_create(slot) == 0) return false;
    if (model_load(slot, model) == 0) return false;
    dvd_pump();
    const ModelSlot* s = model_slot(slot);
    return s != nullptr && !(s->flags & kModelPending);
}
