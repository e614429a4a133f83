#pragma once
// The VI calls of the console: the configured render mode sets the size of the
// picture the whole renderer works in (640 x 480 until a mode is set), and the
// retrace wait with its count and callbacks. How long a retrace takes is the
// host's business: the program hands in a pacer that waits for the next one.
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

using VIRetraceCallback = void (*)(uint32_t retrace_count);
using VIRetracePacer = void (*)();

// Waits through the pacer (at once without one), counts the retrace, then calls
// the pre- and the post-retrace callback with the new count.
void VIRetraceWait();
uint32_t VIRetraceCount();
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);
// Installs the wait for the next retrace; null removes it. Answers the previous one.
VIRetracePacer VISetRetracePacer(VIRetracePacer pacer);
// Installs the call made when a new render mode changes the render size; null
// removes it. The start-up installs the window's resize request.
using VIRenderSizeCallback = void (*)();
void VISetRenderSizeCallback(VIRenderSizeCallback callback);
// Starts the count at 0 again (tests).
void VIResetRetraceCount();
// Console VI calls with no meaning here.
void VIStubSet(uint32_t value);
void VIStubCall();
uint32_t VIStubNextField();
