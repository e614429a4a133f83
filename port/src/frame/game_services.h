#pragma once
// The port's services to the game (its pads, display, crash stacks, memory card,
// frame generation and first scene), installed before game_init. Main thread only.

void game_services_install();
