#pragma once
// Settings of frame generation. Main thread only.
void framegen_register_settings();
