#pragma once
// The joint class's operations that live beside the class in their own files.
// Main thread only.
#include "game/sbl/jobj.h"
#include "platform/base/byte_order.h"

// Bit 31 of a particle entry: its generator has not started yet.
inline constexpr uint32_t kParticlePending = 0x80000000u;

void sbl_jobj_make_matrix(SBL_JObj* jobj);
void sbl_jobj_make_modelview(SBL_JObj* jobj, const Mtx view, Mtx out);
void sbl_jobj_display(SBL_JObj* jobj, const Mtx view, const Mtx modelview, uint32_t pass, uint32_t render_flags);
