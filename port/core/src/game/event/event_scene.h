#pragma once
// The event scene over the current scene while an event script runs: each frame
// it moves the fades of the curtains, pictures and message windows the commands
// set (8 units a frame) and animates the script's model rows; it draws their
// lights and models in the 3D pass and pictures, curtains and windows in the HUD
// pass, in the scene's place while the script's shadow flag is set. Every entry
// point does nothing (0) while no script runs. Main thread only.
#include <cstdint>

inline constexpr int32_t kEvtFadeStep = 8;
inline constexpr int32_t kEvtWrapGlyphs = 40;
inline constexpr float kEvtLineWidthLimit = 440.0f;

int evt_update();
int evt_draw_3d();
int evt_draw_hud();
// The sound cues of effect record 0..9 for this frame: a basic effect's cues
// whose frame is the module's call count; 1 when the cue list was walked.
int evt_play_effect_cues(int32_t record);

// A value stepped toward its target by kEvtFadeStep.
uint8_t evt_fade_step(uint8_t now, uint8_t target);

// rgba: red in bits 24-31 .. alpha in bits 0-7; color: bytes red, green, blue, alpha.
int evt_draw_picture(int32_t kind, int32_t sub, int32_t index, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t u,
                     int32_t v, int32_t tw, int32_t th, uint32_t rgba);
void evt_draw_rect(uint32_t rgba, float x, float y, float w, float h);
void evt_draw_text(int framed, int32_t id, const uint8_t* color, float x, float y);
void evt_draw_text_wrapped(int framed, int32_t id, const uint8_t* color, float x, float y);
int evt_text_draw_left(int32_t count, const uint16_t* glyphs, const uint8_t* color, float x, float y, float gw,
                       float gh, float scale);
int evt_text_draw_centered(int32_t count, const uint16_t* glyphs, const uint8_t* color, float x, float y, float gw,
                           float gh, float scale);
