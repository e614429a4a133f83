#pragma once
// The port's callback for the SDK layer's log lines: prints each line as
// "[LEVEL: module;message]" and keeps a copy in the crash report's breadcrumb ring.
// Threads: any; lines from different threads never mix within a line.
#include <cstdint>

#include "platform/base/log.h"

// Installed as PlatformConfig::logCallback. A fatal line ends the process through
// abort, which writes a crash report. The message is read up to its NUL.
void port_platform_log(PlatformLogLevel level, const char* module, const char* message, uint32_t length);
