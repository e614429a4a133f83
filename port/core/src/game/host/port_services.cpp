/*
 * Holds the pointer to the installed service table, never null because an empty table stands in,
 * and answers two text lookups through that table or by built-in numbering.
 */
#include "port/core/src/game/host/port_services.h"

namespace {

const PortServices kNone = {};
const PortServices* g_services = &kNone;

constexpr int32_t kBaseCommentFirst = 2318, kBasesPerStage = 8, kNameBeforeComment = 184;
constexpr int32_t kBaseLast = 7, kNoText = 1;

}  // namespace

void port_services_install(const PortServices* services) { g_services = services != nullptr ? services : &kNone; }

const PortServices& port_services() { return *g_services; }

int32_t monster_text_id(int32_t monster, int32_t message) {
    return g_services->newmon_text_id != nullptr ? g_services->newmon_text_id(monster, message) : message;
}

int32_t base_text_id(int32_t stage, int32_t base, int32_t kind) {
    if (g_services->stage_base_name_id != nullptr) return g_services->stage_base_name_id(stage, base, kind);
    if (base < 0 || base > kBaseLast || stage < 0) return kNoText;
    // Stage 2, base 3 gives the comment 2318 + 16 + 3 = 2337, and kind 0 gives 2337 - 184 = 2153.
    const int32_t comment = kBaseCommentFirst + stage * kBasesPerStage + base;
    return kind == 0 ? comment - kNameBeforeComment : comment;
}
