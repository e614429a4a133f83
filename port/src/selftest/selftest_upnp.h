#pragma once
// The checks of the UPnP group that a test can hold against a client of its own.
#include <cstdint>

#include "port/src/online/upnp.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/upnp_mock_router.h"

// A router that takes only permanent forwardings: the client asked for a lease first,
// was refused (725) and added again without one. A client that asks for a permanent
// forwarding at once makes one add and fails this.
bool selftest_upnp_lease_refused_then_permanent(const UpnpStatus& status, UpnpMockRouter& router, uint16_t port);

// The group's step with a router that takes only permanent forwardings: its two
// checks, the mapping and its removal at stop, against the router the client's
// description address points at.
void selftest_upnp_permanent_only(SelftestReporter& r, UpnpMockRouter& router);
