#pragma once
// The "[gpu]" start-up line: which graphics backend, video driver and shader
// compiler this run uses. Main thread only.

// Prints the line; nothing when the SDK layer has no WebGPU device.
void port_gpu_report();
// The shader compiler a backend uses, given whether Dawn runs DXC.
const char* gpu_report_compiler(int backend, bool use_dxc);
const char* gpu_report_backend_name(int backend);
