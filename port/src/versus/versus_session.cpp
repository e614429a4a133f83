/*
 * Puts a versus session in place at start-up, from the soak test or from a session file, and
 * answers 0 with a sentence in error when that fails.
 */
#include "port/src/versus/versus_session.h"

#include <cstdio>

#include "port/src/selftest/selftest_versus.h"
#include "port/src/versus/versus_options.h"
#include "port/src/versus/versus_text.h"

int versus_soak_prepare(char* error, size_t error_size) {
    if (selftest_versus_soak_start(error, error_size)) return 1;
    std::snprintf(error, error_size, "the soak's session does not validate on this disc");
    return 0;
}

int versus_session_open(const char* path, int local, char* error, size_t error_size) {
    VersusSession session;
    const int size = static_cast<int>(error_size);
    // A file that does not load is not queued.
    if (!versus_session_load(path, &session, error, size)) return 0;
    return versus_queue_session(&session, local, error, error_size);
}

