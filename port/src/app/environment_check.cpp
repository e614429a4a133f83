/*
 * Reports the PORT_ variables that will have no effect, in two passes: first known switches with
 * an unfit value, then names that nothing recognises. It only prints and changes no variable.
 */
#include "port/src/app/environment_check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/base/trace_channels.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"

namespace {

bool is_switch_or_channel(const std::string& name) {
    for (const platform::EnvSwitchInfo& info : platform::env_switch_table())
        if (name == info.name) return true;
    for (int32_t channel = 0; channel < kTraceChannels; ++channel)
        if (const TraceChannelInfo* info = trace_channel_info(channel); info != nullptr && name == info->variable)
            return true;
    return false;
}

}  // namespace

void say_environment_left_out() {
    for (const platform::EnvSwitchInfo& info : platform::env_switch_table()) {
        const char* value = platform::env_switch_raw(info.id);
        const char* expected = nullptr;
        // Unset and empty switches are passed over in silence. The order matters: the message
        // below is reached only after env_value_fits has refused the value and had its chance to
        // fill expected.
        if (value == nullptr || value[0] == '\0' || platform::env_value_fits(info, value, &expected)) continue;
        std::fprintf(stderr, "[port] %s=%s: not %s, so the switch is left out\n", info.name, value, expected);
    }
    // A known switch with a bad value is not reported again here, because this pass looks at names
    // alone.
    for (const std::string& name : os_environment_names("PORT_"))
        if (!is_switch_or_channel(name) && !settings_is_environment_name(name.c_str()))
            std::fprintf(stderr, "[port] %s: no switch, trace channel or setting of this program has that name, so "
                                 "it is left out\n",
                         name.c_str());
}
