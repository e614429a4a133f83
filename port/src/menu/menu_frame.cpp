/*
 * Gives three card-jump calls empty bodies, so calling them changes nothing.
 */
#include "port/src/menu/menu_frame.h"

#include <cstdio>

void card_jumps_frame(int32_t) {}
void card_jumps_apply() {}
void card_jumps_on_event(const PlatformEvent*) {}

