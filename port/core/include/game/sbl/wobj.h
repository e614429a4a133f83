#pragma once
// Splines: points along a path joint's curve by parameter and by arc length.
// Main thread only.
#include "game/sbl/desc.h"
#include "platform/gx/gx.h"

void SBL_SplineGetPoint(Vec* out, const SBL_Spline* spline, float s);
float SBL_SplineArcLengthParam(const SBL_Spline* spline, float x);
void SBL_SplineGetPointAtLength(const SBL_Spline* spline, float x, Vec* out);
