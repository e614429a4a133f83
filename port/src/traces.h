#pragma once
// Developer mode (--developer, --selftest): the menu shows its Developer tab while on.
// Main thread only.
void trace_set_developer_mode(int on);
int trace_developer_mode();
