#pragma once
// Descriptions the base library's tests build or look up: a joint description
// at a position with unit scale, and an archive type descriptor by its name.
#include <cstdint>
#include <cstring>

#include "game/sbl/desc.h"
#include "port/core/src/gamedata/sbl_types.h"

inline SBL_Joint sbl_test_joint_desc(uint32_t flags, SblVec position = {0, 0, 0}) {
    SBL_Joint d{};
    d.flags = flags;
    d.scale = {1, 1, 1};
    d.position = position;
    return d;
}

// Null when no type has the name.
inline const SblTypeDesc* sbl_test_type_named(const char* name) {
    for (const SblTypeDesc* t : kSblTypes) {
        if (std::strcmp(t->name, name) == 0) return t;
    }
    return nullptr;
}
