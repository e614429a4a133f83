#include "port/src/traces.h"

namespace {
int g_developer_mode = 0;
}

void trace_set_developer_mode(int on) {
    g_developer_mode = on ? 1 : 0;
}

int trace_developer_mode() {
    return g_developer_mode;
}
