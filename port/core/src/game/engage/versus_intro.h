#pragma once
// The 50-frame intro before a battle: the two teams slide in from opposite
// corners and the versus emblem spins in between. The map and the Diro Veza Du
// screen set both battle sides' units, prepare the intro, step it each frame
// until it answers 0 and draw it in their HUD pass. Main thread only.
#include <cstdint>

constexpr int32_t kIntroFrames = 50;

// How frame t (1..50) looks.
struct IntroFrame {
    int32_t background_alpha;
    int32_t team_alpha;
    int32_t slide;
    float scale;
    float emblem_w, emblem_h;
    int32_t turn;  // in 1/65536 of a turn, drawn backwards
};
IntroFrame battle_intro_frame(int32_t t);

// Queues both teams' pictures when preload is non-zero; the intro starts over. 1.
int battle_intro_prepare(int32_t preload);
// 1 while the intro runs (it holds while its pictures load), 0 once it is done.
int battle_intro_step();
// 1 when it drew a frame.
int battle_intro_draw();
