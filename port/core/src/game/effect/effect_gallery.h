#pragma once
// The effect gallery, a developer's tool: with PORT_FX_GALLERY naming a folder,
// it waits until a battle is under way, then starts the listed effect modules
// one after another with fixed masks (or up to four at once, with
// PORT_FX_GALLERY_TOGETHER), stops any that runs too long, asks for screenshots
// at chosen frames of each, and reports each on "[fxgallery]" lines.
// The frame loop calls it; main thread only.
#include <cstdint>

inline constexpr int32_t kFxGalleryListMax = 256;
inline constexpr int32_t kFxGalleryShotsMax = 16;

// Reads the PORT_FX_GALLERY variables; the frame loop's first call does it.
void fxgallery_config();
// Once a pass before the game tick, with the frame loop's game frame and the scene type.
void fxgallery_frame(int32_t frame, int32_t scene);
// After the present: the path of a screenshot to take now, or null.
const char* fxgallery_screenshot(int32_t frame);
// Whether fxgallery_screenshot (frame) would answer a path, without taking it.
bool fxgallery_screenshot_due(int32_t frame);
// 1 while the first module waits for the renderer's pipeline queue (300 s at most).
int fxgallery_wait_pipelines();
uint32_t fxgallery_pipelines_queued();
void fxgallery_report_compiling(const char* name);

// Forgets the configuration and the run, so that the next frame reads the
// variables again. Tests only.
void fxgallery_reset_for_tests();
