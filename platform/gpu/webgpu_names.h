#pragma once
// Names of WebGPU enum values as log lines and error sentences print them: the
// standard enumerator names, looked up by value. A value outside a table gives "".
// Pure functions; any thread.
#include <cstdint>

namespace platform::gpu {

const char* backend_type_name(uint32_t value);
const char* power_preference_name(uint32_t value);
const char* feature_level_name(uint32_t value);
const char* request_adapter_status_name(uint32_t value);
const char* request_device_status_name(uint32_t value);
const char* wait_status_name(uint32_t value);
const char* adapter_type_name(uint32_t value);
const char* status_name(uint32_t value);
const char* present_mode_name(uint32_t value);
const char* map_async_status_name(uint32_t value);
const char* surface_texture_status_name(uint32_t value);
const char* texture_format_name(uint32_t value);
const char* feature_name(uint32_t value);

}  // namespace platform::gpu
