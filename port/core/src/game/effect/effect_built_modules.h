#pragma once
// The battle effect modules whose own code is built: each one's entry points
// and work-size word, which the module table puts in its row.
#include <cstdint>

#define EFFECT_MODULE_DECLARE(id)          \
    void id##_prolog();                    \
    void id##_epilog();                    \
    int32_t id##_main(void* work, int32_t command); \
    extern const uint32_t id##_work_size;

EFFECT_MODULE_DECLARE(b000)
EFFECT_MODULE_DECLARE(b001)
EFFECT_MODULE_DECLARE(b002)
EFFECT_MODULE_DECLARE(b003)
EFFECT_MODULE_DECLARE(b004)
EFFECT_MODULE_DECLARE(b005)
EFFECT_MODULE_DECLARE(b006)
EFFECT_MODULE_DECLARE(b007)
EFFECT_MODULE_DECLARE(b008)
EFFECT_MODULE_DECLARE(b009)
EFFECT_MODULE_DECLARE(b010)
EFFECT_MODULE_DECLARE(b011)
EFFECT_MODULE_DECLARE(b012)
EFFECT_MODULE_DECLARE(b013)
EFFECT_MODULE_DECLARE(b015)
EFFECT_MODULE_DECLARE(b016)
EFFECT_MODULE_DECLARE(b017)
EFFECT_MODULE_DECLARE(b018)
EFFECT_MODULE_DECLARE(b020)
EFFECT_MODULE_DECLARE(b021)
EFFECT_MODULE_DECLARE(b024)

#undef EFFECT_MODULE_DECLARE
