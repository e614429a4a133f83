#include "port/core/src/game/host/port_services.h"

namespace {

const PortServices kNone = {};
const PortServices* g_services = &kNone;

}  // namespace

void port_services_install(const PortServices* services) { g_services = services != nullptr ? services : &kNone; }

const PortServices& port_services() { return *g_services; }
