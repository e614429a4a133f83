// The SDK's own copy of the host's start configuration. Written on the main
// thread during start and by the host setters; other services read fields.
#include "platform/core/platform.h"

namespace platform {

namespace {
PlatformConfig g_config{};
}  // namespace

const PlatformConfig& config() { return g_config; }
PlatformConfig& mutable_config() { return g_config; }

}  // namespace platform
