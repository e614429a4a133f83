#pragma once
// The input module's settings (key and pad slots, dead zones) and the stick clamp
// that scripted input uses. Main thread only.
void input_register_settings();
// 1: scripted sticks go through the SDK's clamp (the default); 0: the port's own.
void input_set_scripted_clamp_sdk(int flag);
int input_scripted_clamp_sdk();
