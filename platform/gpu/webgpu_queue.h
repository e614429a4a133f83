#pragma once
// The library's queue calls, apart from webgpu.h: the queue takes calls from one
// thread at a time, so the program reaches it only through gpu::QueueLock, and only
// the device layer (this folder) includes this header. Test and benchmark devices
// of their own include it too.
#include "platform/gpu/webgpu.h"

#ifdef __cplusplus
extern "C" {
#endif

WGPUQueue wgpuDeviceGetQueue(WGPUDevice device);
WGPUFuture wgpuQueueOnSubmittedWorkDone(WGPUQueue queue, WGPUQueueWorkDoneCallbackInfo callbackInfo);
void wgpuQueueSubmit(WGPUQueue queue, size_t commandCount, const WGPUCommandBuffer* commands);
void wgpuQueueWriteBuffer(WGPUQueue queue, WGPUBuffer buffer, uint64_t bufferOffset, const void* data,
                          size_t size);
void wgpuQueueWriteTexture(WGPUQueue queue, const WGPUTexelCopyTextureInfo* destination, const void* data,
                           size_t dataSize, const WGPUTexelCopyBufferLayout* dataLayout,
                           const WGPUExtent3D* writeSize);
void wgpuQueueAddRef(WGPUQueue queue);
void wgpuQueueRelease(WGPUQueue queue);

#ifdef __cplusplus
}  // extern "C"
#endif
