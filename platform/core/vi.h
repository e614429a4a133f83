#pragma once
// The VI calls of the console's video start: the configured render mode sets
// the size of the picture the whole renderer works in (640 x 480 until a mode
// is set).
//
// Threads: main thread only.
#include <cstdint>

struct VIRenderMode {
    uint32_t tvMode;
    uint16_t fbWidth;
    uint16_t efbHeight;
    uint16_t xfbHeight;
    uint8_t rest[50];  // origins, sizes, field and anti-alias settings; kept, not read
};
static_assert(sizeof(VIRenderMode) == 60);

inline constexpr uint32_t kVIDefaultWidth = 640;
inline constexpr uint32_t kVIDefaultHeight = 480;

void VIStubInit();
void VIConfigureRenderMode(const VIRenderMode* mode);
uint32_t VIStubTvFormat();
void VIStubCommit();
void VIRenderSize(uint32_t* width, uint32_t* height);
