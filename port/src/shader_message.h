#pragma once
// The shader preparation message: its setting. Main thread only.
void shader_message_register_settings();
