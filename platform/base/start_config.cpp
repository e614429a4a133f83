// The SDK's own copy of the host's start configuration. Written on the main
// thread during start and by the host setters; other services read fields.
#include "platform/base/start_config.h"

namespace platform {

namespace {
PlatformConfig g_config{};
uint32_t g_present_filter = 0;
}  // namespace

const PlatformConfig& config() { return g_config; }
PlatformConfig& mutable_config() { return g_config; }

uint32_t present_filter() { return g_present_filter; }
void set_present_filter(uint32_t filter) { g_present_filter = filter; }

}  // namespace platform
