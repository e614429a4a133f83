#pragma once
// Fast forward: its settings. Main thread only.
void ff_register_settings();
