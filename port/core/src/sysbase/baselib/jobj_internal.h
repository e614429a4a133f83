#pragma once
// The joint class's operations that live beside the class in their own files.
// Main thread only.
#include "game/sbl/jobj.h"

void sbl_jobj_make_matrix(SBL_JObj* jobj);
void sbl_jobj_make_modelview(SBL_JObj* jobj, const Mtx view, Mtx out);
void sbl_jobj_display(SBL_JObj* jobj, const Mtx view, const Mtx modelview, uint32_t pass, uint32_t render_flags);
