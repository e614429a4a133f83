#pragma once
// The title scene (scene type 8): the opening movie, the intro up to the start
// prompt, the main, mode, level and story menus, the hand-over to the hub, to a
// challenge, or to a demonstration battle when the player stays idle.
// Main thread only.
#include <cstdint>

// arg < 0: back from a challenge; bit 0: begin with the opening movie; 2 or
// more: skip loading lights, models, pictures and movie.
void title_enter(int32_t arg);
void title_update();
void title_draw_3d();
void title_draw_hud();
void title_leave();

void title_set_lights();
void title_set_models_visible(int32_t show);
int32_t title_has_ranking();
// Two stories, or three once stories 0 and 1 are both cleared.
int32_t title_stories_offered();
void title_start_model_camera();
