#pragma once
// The port's services as a game test sees them: a table that starts with every
// entry null (the game on its own) and is installed for the fake's lifetime; a
// test fills in the entries it plays the port for, e.g.
//   test_support::FakePortServices port;
//   port.services.added_monster = [](int32_t m) { return m >= 250; };
#include "port/core/src/game/host/port_services.h"

namespace test_support {

struct FakePortServices {
    PortServices services{};

    FakePortServices() { port_services_install(&services); }
    ~FakePortServices() { port_services_install(nullptr); }
    FakePortServices(const FakePortServices&) = delete;
    FakePortServices& operator=(const FakePortServices&) = delete;
};

}  // namespace test_support
