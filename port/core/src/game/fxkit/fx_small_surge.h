#pragma once
// The start values of the smaller, quicker surge drawn between two points of
// the attacker with the gathering on a third; every module that draws it
// starts it alike and differs only in its joints and its schedule.
#include "port/core/src/game/fxkit/fx_surge.h"

inline constexpr FxSurgeLook kFxSmallSurgeLook = {.burst_radius = 60.0f,
                                                  .burst_width = 0.6f,
                                                  .gather_radius = 20.0f,
                                                  .gather_width = 0.3f,
                                                  .glow_speed = 4096,
                                                  .flash_radius = 10.0f,
                                                  .bolt_speed = 1104,
                                                  .bolt_width = 4.0f,
                                                  .ray_width_in = 0.5f,
                                                  .ray_width_out = 1.0f,
                                                  .shock_width = 8.0f};
