/*
 * Builds the one shared table on first call, entries null.
 */
#include "platform/window/services.h"

namespace platform {

SdkServices& sdk_services() {
    static SdkServices services{};
    return services;
}

}  // namespace platform
