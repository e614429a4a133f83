#pragma once
// The battle effects switch. Main thread only.
void effects_register_settings();
