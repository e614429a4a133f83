/*
 * Gives C and C++ callers the types and entry points for driving a GPU, from instance to adapter
 * to device and then to the resources, pipelines and encoders a device creates. Descriptors go in
 * by pointer, with optional extensions linked through nextInChain, and handles come back holding a
 * reference that the matching Release gives up. Slow requests return a WGPUFuture and answer
 * through a callback whose mode decides when it may run. Work is recorded as encoder, pass, pass
 * end and finish; the resulting command buffer is what a queue takes. For a window, the surface is
 * configured first, then a texture is fetched, drawn to and presented each frame.
 */
#pragma once
// The part of the WebGPU C API that the SDK layer draws through, declared for the
// Dawn build we link (libwebgpu_wrapper.so). Values and layouts are those of that
// build, not of newer headers: texture formats use the older numbering, callbacks
// take two user pointers, labels are string views. tests/platform/gfx checks every
// struct here against the library's debug information and every enum against the
// library's own tables, so a field added here must match the library exactly.
//
// Threads: the device is made with Dawn's implicit device synchronisation, so
// objects are made and released on any thread; one thread per encoder; the queue's
// calls (webgpu_queue.h) only through gpu::QueueLock.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Basic types and sentinels -------------------------------------------------------

typedef uint64_t WGPUFlags;
// A 32-bit integer, not a C++ bool, so a flag takes four bytes in a struct. Swapping the type
// would move the fields behind it and break the match with the library.
typedef uint32_t WGPUBool;

// Put in WGPUStringView::length to have the library measure the text itself. It is not a size to
// allocate or to loop over.
#define WGPU_STRLEN SIZE_MAX
// As a binding or buffer range size this means "from the offset to the end of the buffer". It is
// 64 bits wide, while the mapping calls take a size_t and have their own constant on the next
// line.
#define WGPU_WHOLE_SIZE UINT64_MAX
#define WGPU_WHOLE_MAP_SIZE SIZE_MAX
// Marks a limit in WGPULimits as not asked for, so the device gets the default. Zero does not mean
// that: a zero-filled WGPULimits used as requiredLimits states real zeros, so every limit the
// caller does not care about needs this value or the 64-bit one.
#define WGPU_LIMIT_U32_UNDEFINED UINT32_MAX
#define WGPU_LIMIT_U64_UNDEFINED UINT64_MAX
// In a texture view this takes every level from baseMipLevel on: base 2 in a texture of 5 levels
// gives 3. A count of zero is not a shorthand for the same thing; it is a validation error.
#define WGPU_MIP_LEVEL_COUNT_UNDEFINED UINT32_MAX
// What this selects depends on the view's dimension: one layer for a 2D view, six for a cube, and
// the remaining layers from baseArrayLayer for the two array kinds.
#define WGPU_ARRAY_LAYER_COUNT_UNDEFINED UINT32_MAX
// Stands for a row or image stride that was not given. WebGPU accepts that while the copy has a
// single row, or a single image, so that the stride is never needed; larger copies must state it.
#define WGPU_COPY_STRIDE_UNDEFINED UINT32_MAX
// In copies between buffers and textures each row starts a multiple of this many bytes after the
// previous one. A row of 100 RGBA8 texels holds 400 bytes, so its stride becomes (400 + 255) / 256
// * 256 = 512, and whoever reads the buffer must skip the 112 bytes of padding.
#define WGPU_COPY_BYTES_PER_ROW_ALIGNMENT 256u
// Needed in a colour attachment whose view is not 3D. A zero there names slice 0, which is an
// error for a 2D view, so zero-filling the attachment is not enough.
#define WGPU_DEPTH_SLICE_UNDEFINED UINT32_MAX
// Leaves out one of the two timestamps of a pass. Zero would be a real index and would write the
// first query of the set.
#define WGPU_QUERY_SET_INDEX_UNDEFINED UINT32_MAX

// ---- Object handles -----------------------------------------------------------------

typedef struct WGPUAdapterImpl* WGPUAdapter;
// The handles are pointers to structs that are declared but never defined here, so callers cannot
// look inside them, and the compiler rejects one kind passed where another is expected. They are
// reference counted: a Create call returns one reference, AddRef adds one, Release drops one.
typedef struct WGPUBindGroupImpl* WGPUBindGroup;
typedef struct WGPUBindGroupLayoutImpl* WGPUBindGroupLayout;
typedef struct WGPUBufferImpl* WGPUBuffer;
// A recorded list of commands made by wgpuCommandEncoderFinish. WebGPU lets it be submitted once;
// drawing the same thing again means recording again.
typedef struct WGPUCommandBufferImpl* WGPUCommandBuffer;
typedef struct WGPUCommandEncoderImpl* WGPUCommandEncoder;
typedef struct WGPUComputePassEncoderImpl* WGPUComputePassEncoder;
typedef struct WGPUComputePipelineImpl* WGPUComputePipeline;
typedef struct WGPUDeviceImpl* WGPUDevice;
typedef struct WGPUInstanceImpl* WGPUInstance;
typedef struct WGPUPipelineLayoutImpl* WGPUPipelineLayout;
typedef struct WGPUQuerySetImpl* WGPUQuerySet;
typedef struct WGPUQueueImpl* WGPUQueue;
typedef struct WGPURenderPassEncoderImpl* WGPURenderPassEncoder;
typedef struct WGPURenderPipelineImpl* WGPURenderPipeline;
typedef struct WGPUSamplerImpl* WGPUSampler;
typedef struct WGPUShaderModuleImpl* WGPUShaderModule;
typedef struct WGPUSurfaceImpl* WGPUSurface;
typedef struct WGPUTextureImpl* WGPUTexture;
typedef struct WGPUTextureViewImpl* WGPUTextureView;

// ---- Enums (one enumerator per line, value in hex: the ABI test reads them) ---------

typedef enum WGPUAdapterType {
    // Numbering starts at 1, so a zero-filled WGPUAdapterInfo holds none of these kinds, not even
    // Unknown.
    WGPUAdapterType_DiscreteGPU = 0x00000001,
    WGPUAdapterType_IntegratedGPU = 0x00000002,
    WGPUAdapterType_CPU = 0x00000003,
    WGPUAdapterType_Unknown = 0x00000004,
    // The Force32 entries hold the largest signed 32-bit number, which makes the compiler give
    // each enum four bytes. The struct layouts below depend on that width; the entries are not
    // values to pass.
    WGPUAdapterType_Force32 = 0x7FFFFFFF
} WGPUAdapterType;

// Undefined selects WebGPU's default, ClampToEdge. With u = 1.25, ClampToEdge samples the edge,
// Repeat samples 0.25 and MirrorRepeat samples 0.75.
typedef enum WGPUAddressMode {
    WGPUAddressMode_Undefined = 0x00000000,
    WGPUAddressMode_ClampToEdge = 0x00000001,
    WGPUAddressMode_Repeat = 0x00000002,
    WGPUAddressMode_MirrorRepeat = 0x00000003,
    WGPUAddressMode_Force32 = 0x7FFFFFFF
} WGPUAddressMode;

// In WGPURequestAdapterOptions, Undefined leaves the choice of backend to the library. In
// WGPUAdapterInfo the value names the backend in use, and choose_present_mode takes it to rule out
// Mailbox on Metal.
typedef enum WGPUBackendType {
    WGPUBackendType_Undefined = 0x00000000,
    WGPUBackendType_Null = 0x00000001,
    WGPUBackendType_WebGPU = 0x00000002,
    WGPUBackendType_D3D11 = 0x00000003,
    WGPUBackendType_D3D12 = 0x00000004,
    WGPUBackendType_Metal = 0x00000005,
    WGPUBackendType_Vulkan = 0x00000006,
    WGPUBackendType_OpenGL = 0x00000007,
    WGPUBackendType_OpenGLES = 0x00000008,
    WGPUBackendType_Force32 = 0x7FFFFFFF
} WGPUBackendType;

// Undefined in a WGPUBlendComponent means One for the source factor and Zero for the destination,
// which is plain replacement. The four Src1 factors read a second fragment output and need the
// DualSourceBlending feature on the device. Constant refers to the colour set by
// wgpuRenderPassEncoderSetBlendConstant.
typedef enum WGPUBlendFactor {
    WGPUBlendFactor_Undefined = 0x00000000,
    WGPUBlendFactor_Zero = 0x00000001,
    WGPUBlendFactor_One = 0x00000002,
    WGPUBlendFactor_Src = 0x00000003,
    WGPUBlendFactor_OneMinusSrc = 0x00000004,
    WGPUBlendFactor_SrcAlpha = 0x00000005,
    WGPUBlendFactor_OneMinusSrcAlpha = 0x00000006,
    WGPUBlendFactor_Dst = 0x00000007,
    WGPUBlendFactor_OneMinusDst = 0x00000008,
    WGPUBlendFactor_DstAlpha = 0x00000009,
    WGPUBlendFactor_OneMinusDstAlpha = 0x0000000A,
    WGPUBlendFactor_SrcAlphaSaturated = 0x0000000B,
    WGPUBlendFactor_Constant = 0x0000000C,
    WGPUBlendFactor_OneMinusConstant = 0x0000000D,
    WGPUBlendFactor_Src1 = 0x0000000E,
    WGPUBlendFactor_OneMinusSrc1 = 0x0000000F,
    WGPUBlendFactor_Src1Alpha = 0x00000010,
    WGPUBlendFactor_OneMinusSrc1Alpha = 0x00000011,
    WGPUBlendFactor_Force32 = 0x7FFFFFFF
} WGPUBlendFactor;

// Subtract gives source minus destination and ReverseSubtract destination minus source, each after
// the factors are applied. Min and Max do not use factors, and WebGPU requires both factors to be
// One with them.
typedef enum WGPUBlendOperation {
    WGPUBlendOperation_Undefined = 0x00000000,
    WGPUBlendOperation_Add = 0x00000001,
    WGPUBlendOperation_Subtract = 0x00000002,
    WGPUBlendOperation_ReverseSubtract = 0x00000003,
    WGPUBlendOperation_Min = 0x00000004,
    WGPUBlendOperation_Max = 0x00000005,
    WGPUBlendOperation_Force32 = 0x7FFFFFFF
} WGPUBlendOperation;

// The two low values are easy to confuse. Zero, which a zero-filled layout entry holds, says that
// the entry is not a buffer at all; Undefined is 1 and says that it is a buffer of the default
// type, Uniform. The sampler, texture and storage texture enums split 0 and 1 the same way.
typedef enum WGPUBufferBindingType {
    WGPUBufferBindingType_BindingNotUsed = 0x00000000,
    WGPUBufferBindingType_Undefined = 0x00000001,
    WGPUBufferBindingType_Uniform = 0x00000002,
    WGPUBufferBindingType_Storage = 0x00000003,
    WGPUBufferBindingType_ReadOnlyStorage = 0x00000004,
    WGPUBufferBindingType_Force32 = 0x7FFFFFFF
} WGPUBufferBindingType;

// Each mode allows more than the one before it: the callback runs inside wgpuInstanceWaitAny;
// there or in wgpuInstanceProcessEvents; or at any moment, possibly on another thread. A
// spontaneous callback therefore has to guard the state it touches. There is no zero value, so a
// zero-filled callback info has no valid mode.
typedef enum WGPUCallbackMode {
    WGPUCallbackMode_WaitAnyOnly = 0x00000001,
    WGPUCallbackMode_AllowProcessEvents = 0x00000002,
    WGPUCallbackMode_AllowSpontaneous = 0x00000003,
    WGPUCallbackMode_Force32 = 0x7FFFFFFF
} WGPUCallbackMode;

// In a sampler, Undefined makes an ordinary sampler and any other value a comparison sampler,
// which has to be bound as WGPUSamplerBindingType_Comparison. In depth and stencil tests the new
// value stands on the left: Less passes when the incoming depth is smaller than the stored one.
typedef enum WGPUCompareFunction {
    WGPUCompareFunction_Undefined = 0x00000000,
    WGPUCompareFunction_Never = 0x00000001,
    WGPUCompareFunction_Less = 0x00000002,
    WGPUCompareFunction_Equal = 0x00000003,
    WGPUCompareFunction_LessEqual = 0x00000004,
    WGPUCompareFunction_Greater = 0x00000005,
    WGPUCompareFunction_NotEqual = 0x00000006,
    WGPUCompareFunction_GreaterEqual = 0x00000007,
    WGPUCompareFunction_Always = 0x00000008,
    WGPUCompareFunction_Force32 = 0x7FFFFFFF
} WGPUCompareFunction;

// Auto lets the library choose between Opaque and Inherit. The other modes have to be among the
// alphaModes that WGPUSurfaceCapabilities reports.
typedef enum WGPUCompositeAlphaMode {
    WGPUCompositeAlphaMode_Auto = 0x00000000,
    WGPUCompositeAlphaMode_Opaque = 0x00000001,
    WGPUCompositeAlphaMode_Premultiplied = 0x00000002,
    WGPUCompositeAlphaMode_Unpremultiplied = 0x00000003,
    WGPUCompositeAlphaMode_Inherit = 0x00000004,
    WGPUCompositeAlphaMode_Force32 = 0x7FFFFFFF
} WGPUCompositeAlphaMode;

typedef enum WGPUCullMode {
    WGPUCullMode_Undefined = 0x00000000,
    WGPUCullMode_None = 0x00000001,
    WGPUCullMode_Front = 0x00000002,
    WGPUCullMode_Back = 0x00000003,
    WGPUCullMode_Force32 = 0x7FFFFFFF
} WGPUCullMode;

// Destroyed is what wgpuDeviceDestroy leads to, so a handler can tell an orderly shutdown from a
// real loss. CallbackCancelled comes when the instance goes away first, and FailedCreation when
// the device never came to life.
typedef enum WGPUDeviceLostReason {
    WGPUDeviceLostReason_Unknown = 0x00000001,
    WGPUDeviceLostReason_Destroyed = 0x00000002,
    WGPUDeviceLostReason_CallbackCancelled = 0x00000003,
    WGPUDeviceLostReason_FailedCreation = 0x00000004,
    WGPUDeviceLostReason_Force32 = 0x7FFFFFFF
} WGPUDeviceLostReason;

// This numbering is not that of WGPUErrorType: Validation is 1 here and 2 there, since the error
// type needs a value for "no error". Convert by name; a cast would turn an out-of-memory filter
// into a validation error.
typedef enum WGPUErrorFilter {
    WGPUErrorFilter_Validation = 0x00000001,
    WGPUErrorFilter_OutOfMemory = 0x00000002,
    WGPUErrorFilter_Internal = 0x00000003,
    WGPUErrorFilter_Force32 = 0x7FFFFFFF
} WGPUErrorFilter;

typedef enum WGPUErrorType {
    WGPUErrorType_NoError = 0x00000001,
    WGPUErrorType_Validation = 0x00000002,
    WGPUErrorType_OutOfMemory = 0x00000003,
    WGPUErrorType_Internal = 0x00000004,
    WGPUErrorType_Unknown = 0x00000005,
    WGPUErrorType_Force32 = 0x7FFFFFFF
} WGPUErrorType;

// Compatibility asks for the reduced feature set that older graphics APIs can meet, with the extra
// limits of WGPUCompatibilityModeLimits. Core is the full WebGPU baseline.
typedef enum WGPUFeatureLevel {
    WGPUFeatureLevel_Undefined = 0x00000000,
    WGPUFeatureLevel_Compatibility = 0x00000001,
    WGPUFeatureLevel_Core = 0x00000002,
    WGPUFeatureLevel_Force32 = 0x7FFFFFFF
} WGPUFeatureLevel;

// An adapter's support for a feature does not turn it on. The feature has to be listed in
// WGPUDeviceDescriptor::requiredFeatures, and listing one that the adapter lacks makes the device
// request fail, so ask wgpuAdapterHasFeature first.
typedef enum WGPUFeatureName {
    WGPUFeatureName_DepthClipControl = 0x00000001,
    WGPUFeatureName_Depth32FloatStencil8 = 0x00000002,
    WGPUFeatureName_TimestampQuery = 0x00000003,
    WGPUFeatureName_TextureCompressionBC = 0x00000004,
    WGPUFeatureName_TextureCompressionBCSliced3D = 0x00000005,
    WGPUFeatureName_TextureCompressionETC2 = 0x00000006,
    WGPUFeatureName_TextureCompressionASTC = 0x00000007,
    WGPUFeatureName_TextureCompressionASTCSliced3D = 0x00000008,
    WGPUFeatureName_IndirectFirstInstance = 0x00000009,
    WGPUFeatureName_ShaderF16 = 0x0000000A,
    WGPUFeatureName_RG11B10UfloatRenderable = 0x0000000B,
    WGPUFeatureName_BGRA8UnormStorage = 0x0000000C,
    WGPUFeatureName_Float32Filterable = 0x0000000D,
    WGPUFeatureName_Float32Blendable = 0x0000000E,
    WGPUFeatureName_ClipDistances = 0x0000000F,
    WGPUFeatureName_DualSourceBlending = 0x00000010,
    WGPUFeatureName_Subgroups = 0x00000011,
    WGPUFeatureName_CoreFeaturesAndLimits = 0x00000012,
    // Dawn's own: the library takes a device-wide lock in every call on the device's
    // objects, so that objects may be made and released on several threads.
    WGPUFeatureName_ImplicitDeviceSynchronization = 0x00050004,
    WGPUFeatureName_Force32 = 0x7FFFFFFF
} WGPUFeatureName;

typedef enum WGPUFilterMode {
    WGPUFilterMode_Undefined = 0x00000000,
    WGPUFilterMode_Nearest = 0x00000001,
    WGPUFilterMode_Linear = 0x00000002,
    WGPUFilterMode_Force32 = 0x7FFFFFFF
} WGPUFilterMode;

typedef enum WGPUFrontFace {
    WGPUFrontFace_Undefined = 0x00000000,
    WGPUFrontFace_CCW = 0x00000001,
    WGPUFrontFace_CW = 0x00000002,
    WGPUFrontFace_Force32 = 0x7FFFFFFF
} WGPUFrontFace;

// An index takes 2 or 4 bytes, which fixes how a buffer offset relates to a first index: index 100
// of a Uint16 buffer lies at byte 200. Undefined belongs in stripIndexFormat when the topology is
// not a strip.
typedef enum WGPUIndexFormat {
    WGPUIndexFormat_Undefined = 0x00000000,
    WGPUIndexFormat_Uint16 = 0x00000001,
    WGPUIndexFormat_Uint32 = 0x00000002,
    WGPUIndexFormat_Force32 = 0x7FFFFFFF
} WGPUIndexFormat;

// Load keeps what the attachment held before the pass, and Clear fills it with the clear value
// first. Undefined is for an aspect that the format lacks or that is read-only, not a default for
// a colour attachment in use.
typedef enum WGPULoadOp {
    WGPULoadOp_Undefined = 0x00000000,
    WGPULoadOp_Load = 0x00000001,
    WGPULoadOp_Clear = 0x00000002,
    WGPULoadOp_Force32 = 0x7FFFFFFF
} WGPULoadOp;

typedef enum WGPULoggingType {
    WGPULoggingType_Verbose = 0x00000001,
    WGPULoggingType_Info = 0x00000002,
    WGPULoggingType_Warning = 0x00000003,
    WGPULoggingType_Error = 0x00000004,
    WGPULoggingType_Force32 = 0x7FFFFFFF
} WGPULoggingType;

// Aborted reports that the buffer was unmapped or destroyed before the mapping completed. The
// mapped range may be asked for after Success and in no other case.
typedef enum WGPUMapAsyncStatus {
    WGPUMapAsyncStatus_Success = 0x00000001,
    WGPUMapAsyncStatus_CallbackCancelled = 0x00000002,
    WGPUMapAsyncStatus_Error = 0x00000003,
    WGPUMapAsyncStatus_Aborted = 0x00000004,
    WGPUMapAsyncStatus_Force32 = 0x7FFFFFFF
} WGPUMapAsyncStatus;

typedef enum WGPUMipmapFilterMode {
    WGPUMipmapFilterMode_Undefined = 0x00000000,
    WGPUMipmapFilterMode_Nearest = 0x00000001,
    WGPUMipmapFilterMode_Linear = 0x00000002,
    WGPUMipmapFilterMode_Force32 = 0x7FFFFFFF
} WGPUMipmapFilterMode;

// Unlike the other enums here that have an Undefined, it is not zero in this one: a zero-filled
// WGPUDepthStencilState says False, so depth writes are off, and "not given" has to be written out
// as 2.
typedef enum WGPUOptionalBool {
    WGPUOptionalBool_False = 0x00000000,
    WGPUOptionalBool_True = 0x00000001,
    WGPUOptionalBool_Undefined = 0x00000002,
    WGPUOptionalBool_Force32 = 0x7FFFFFFF
} WGPUOptionalBool;

// This tells whether the scope could be popped, not whether an error was caught. A caught
// validation error arrives as Success together with WGPUErrorType_Validation, so a callback must
// look at both values.
typedef enum WGPUPopErrorScopeStatus {
    WGPUPopErrorScopeStatus_Success = 0x00000001,
    WGPUPopErrorScopeStatus_CallbackCancelled = 0x00000002,
    WGPUPopErrorScopeStatus_Error = 0x00000003,
    WGPUPopErrorScopeStatus_Force32 = 0x7FFFFFFF
} WGPUPopErrorScopeStatus;

typedef enum WGPUPowerPreference {
    WGPUPowerPreference_Undefined = 0x00000000,
    WGPUPowerPreference_LowPower = 0x00000001,
    WGPUPowerPreference_HighPerformance = 0x00000002,
    WGPUPowerPreference_Force32 = 0x7FFFFFFF
} WGPUPowerPreference;

// Fifo queues frames and shows one per display refresh, without tearing. FifoRelaxed does the same
// but shows a late frame at once, which may tear. Immediate does not wait and may tear. Mailbox
// does not tear either, and replaces a waiting frame with the newer one.
typedef enum WGPUPresentMode {
    WGPUPresentMode_Undefined = 0x00000000,
    WGPUPresentMode_Fifo = 0x00000001,
    WGPUPresentMode_FifoRelaxed = 0x00000002,
    WGPUPresentMode_Immediate = 0x00000003,
    WGPUPresentMode_Mailbox = 0x00000004,
    WGPUPresentMode_Force32 = 0x7FFFFFFF
} WGPUPresentMode;

// The list kinds take separate vertices for each primitive, the strips share them: 6 vertices make
// 2 triangles as a list and 4 as a strip.
typedef enum WGPUPrimitiveTopology {
    WGPUPrimitiveTopology_Undefined = 0x00000000,
    WGPUPrimitiveTopology_PointList = 0x00000001,
    WGPUPrimitiveTopology_LineList = 0x00000002,
    WGPUPrimitiveTopology_LineStrip = 0x00000003,
    WGPUPrimitiveTopology_TriangleList = 0x00000004,
    WGPUPrimitiveTopology_TriangleStrip = 0x00000005,
    WGPUPrimitiveTopology_Force32 = 0x7FFFFFFF
} WGPUPrimitiveTopology;

typedef enum WGPUQueueWorkDoneStatus {
    WGPUQueueWorkDoneStatus_Success = 0x00000001,
    WGPUQueueWorkDoneStatus_CallbackCancelled = 0x00000002,
    WGPUQueueWorkDoneStatus_Error = 0x00000003,
    WGPUQueueWorkDoneStatus_Force32 = 0x7FFFFFFF
} WGPUQueueWorkDoneStatus;

// The adapter handle passed along is usable with Success and with no other status. Unavailable
// means that nothing matched the options, which is an ordinary result on a machine without a
// suitable GPU.
typedef enum WGPURequestAdapterStatus {
    WGPURequestAdapterStatus_Success = 0x00000001,
    WGPURequestAdapterStatus_CallbackCancelled = 0x00000002,
    WGPURequestAdapterStatus_Unavailable = 0x00000003,
    WGPURequestAdapterStatus_Error = 0x00000004,
    WGPURequestAdapterStatus_Force32 = 0x7FFFFFFF
} WGPURequestAdapterStatus;

typedef enum WGPURequestDeviceStatus {
    WGPURequestDeviceStatus_Success = 0x00000001,
    WGPURequestDeviceStatus_CallbackCancelled = 0x00000002,
    WGPURequestDeviceStatus_Error = 0x00000003,
    WGPURequestDeviceStatus_Force32 = 0x7FFFFFFF
} WGPURequestDeviceStatus;

// Filtering is what Undefined stands for. A NonFiltering binding rules out linear filters, and in
// return may be used with textures whose sample type is UnfilterableFloat.
typedef enum WGPUSamplerBindingType {
    WGPUSamplerBindingType_BindingNotUsed = 0x00000000,
    WGPUSamplerBindingType_Undefined = 0x00000001,
    WGPUSamplerBindingType_Filtering = 0x00000002,
    WGPUSamplerBindingType_NonFiltering = 0x00000003,
    WGPUSamplerBindingType_Comparison = 0x00000004,
    WGPUSamplerBindingType_Force32 = 0x7FFFFFFF
} WGPUSamplerBindingType;

typedef enum WGPUStatus {
    WGPUStatus_Success = 0x00000001,
    WGPUStatus_Error = 0x00000002,
    WGPUStatus_Force32 = 0x7FFFFFFF
} WGPUStatus;

// Undefined means Keep. Clamp and Wrap differ at the ends of the 8-bit range: incrementing 255
// gives 255 with Clamp and 0 with Wrap, and decrementing 0 gives 0 or 255.
typedef enum WGPUStencilOperation {
    WGPUStencilOperation_Undefined = 0x00000000,
    WGPUStencilOperation_Keep = 0x00000001,
    WGPUStencilOperation_Zero = 0x00000002,
    WGPUStencilOperation_Replace = 0x00000003,
    WGPUStencilOperation_Invert = 0x00000004,
    WGPUStencilOperation_IncrementClamp = 0x00000005,
    WGPUStencilOperation_DecrementClamp = 0x00000006,
    WGPUStencilOperation_IncrementWrap = 0x00000007,
    WGPUStencilOperation_DecrementWrap = 0x00000008,
    WGPUStencilOperation_Force32 = 0x7FFFFFFF
} WGPUStencilOperation;

// Undefined means WriteOnly. ReadWrite works with a small set of formats, such as R32Float,
// R32Uint and R32Sint, and not with every format that can be written.
typedef enum WGPUStorageTextureAccess {
    WGPUStorageTextureAccess_BindingNotUsed = 0x00000000,
    WGPUStorageTextureAccess_Undefined = 0x00000001,
    WGPUStorageTextureAccess_WriteOnly = 0x00000002,
    WGPUStorageTextureAccess_ReadOnly = 0x00000003,
    WGPUStorageTextureAccess_ReadWrite = 0x00000004,
    WGPUStorageTextureAccess_Force32 = 0x7FFFFFFF
} WGPUStorageTextureAccess;

// Discard drops the contents after the pass. It suits depth buffers and multisampled colour that
// has already been resolved, and it loses the picture if a later pass means to load it.
typedef enum WGPUStoreOp {
    WGPUStoreOp_Undefined = 0x00000000,
    WGPUStoreOp_Store = 0x00000001,
    WGPUStoreOp_Discard = 0x00000002,
    WGPUStoreOp_Force32 = 0x7FFFFFFF
} WGPUStoreOp;

// The tag by which the library finds out what a chained struct really is before it casts the
// pointer. A tag that does not belong to the struct makes it read the memory with the wrong
// layout, and no compiler check catches that.
typedef enum WGPUSType {
    WGPUSType_ShaderSourceSPIRV = 0x00000001,
    WGPUSType_ShaderSourceWGSL = 0x00000002,
    WGPUSType_SurfaceSourceXlibWindow = 0x00000006,
    WGPUSType_CompatibilityModeLimits = 0x00020000,
    WGPUSType_DawnInstanceDescriptor = 0x00050006,
    WGPUSType_DawnCacheDeviceDescriptor = 0x00050007,
    WGPUSType_DawnTogglesDescriptor = 0x0005000A,
    WGPUSType_Force32 = 0x7FFFFFFF
} WGPUSType;

// Both Success values come with a texture that can be drawn to; with Suboptimal it is worth
// configuring the surface again after the frame. Outdated calls for a new configuration, typically
// after a resize, and Lost for a new surface.
typedef enum WGPUSurfaceGetCurrentTextureStatus {
    WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal = 0x00000001,
    WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal = 0x00000002,
    WGPUSurfaceGetCurrentTextureStatus_Timeout = 0x00000003,
    WGPUSurfaceGetCurrentTextureStatus_Outdated = 0x00000004,
    WGPUSurfaceGetCurrentTextureStatus_Lost = 0x00000005,
    WGPUSurfaceGetCurrentTextureStatus_Error = 0x00000006,
    WGPUSurfaceGetCurrentTextureStatus_Force32 = 0x7FFFFFFF
} WGPUSurfaceGetCurrentTextureStatus;

// All takes every aspect that the format has. A copy of a combined depth and stencil texture to or
// from a buffer has to name one aspect, since the two are stored separately.
typedef enum WGPUTextureAspect {
    WGPUTextureAspect_Undefined = 0x00000000,
    WGPUTextureAspect_All = 0x00000001,
    WGPUTextureAspect_StencilOnly = 0x00000002,
    WGPUTextureAspect_DepthOnly = 0x00000003,
    WGPUTextureAspect_Force32 = 0x7FFFFFFF
} WGPUTextureAspect;

typedef enum WGPUTextureDimension {
    WGPUTextureDimension_Undefined = 0x00000000,
    WGPUTextureDimension_1D = 0x00000001,
    WGPUTextureDimension_2D = 0x00000002,
    WGPUTextureDimension_3D = 0x00000003,
    WGPUTextureDimension_Force32 = 0x7FFFFFFF
} WGPUTextureDimension;

// Pass these values by name and derive none from another. An sRGB form does follow its Unorm form
// directly, as 0x12 and 0x13 do for RGBA8, but R8Unorm + 1 is R8Snorm. Undefined is also what
// choose_surface_format returns for an empty list.
typedef enum WGPUTextureFormat {
    WGPUTextureFormat_Undefined = 0x00000000,
    WGPUTextureFormat_R8Unorm = 0x00000001,
    WGPUTextureFormat_R8Snorm = 0x00000002,
    WGPUTextureFormat_R8Uint = 0x00000003,
    WGPUTextureFormat_R8Sint = 0x00000004,
    WGPUTextureFormat_R16Uint = 0x00000005,
    WGPUTextureFormat_R16Sint = 0x00000006,
    WGPUTextureFormat_R16Float = 0x00000007,
    WGPUTextureFormat_RG8Unorm = 0x00000008,
    WGPUTextureFormat_RG8Snorm = 0x00000009,
    WGPUTextureFormat_RG8Uint = 0x0000000A,
    WGPUTextureFormat_RG8Sint = 0x0000000B,
    WGPUTextureFormat_R32Float = 0x0000000C,
    WGPUTextureFormat_R32Uint = 0x0000000D,
    WGPUTextureFormat_R32Sint = 0x0000000E,
    WGPUTextureFormat_RG16Uint = 0x0000000F,
    WGPUTextureFormat_RG16Sint = 0x00000010,
    WGPUTextureFormat_RG16Float = 0x00000011,
    WGPUTextureFormat_RGBA8Unorm = 0x00000012,
    WGPUTextureFormat_RGBA8UnormSrgb = 0x00000013,
    WGPUTextureFormat_RGBA8Snorm = 0x00000014,
    WGPUTextureFormat_RGBA8Uint = 0x00000015,
    WGPUTextureFormat_RGBA8Sint = 0x00000016,
    WGPUTextureFormat_BGRA8Unorm = 0x00000017,
    WGPUTextureFormat_BGRA8UnormSrgb = 0x00000018,
    WGPUTextureFormat_RGB10A2Uint = 0x00000019,
    WGPUTextureFormat_RGB10A2Unorm = 0x0000001A,
    WGPUTextureFormat_RG11B10Ufloat = 0x0000001B,
    WGPUTextureFormat_RGB9E5Ufloat = 0x0000001C,
    WGPUTextureFormat_RG32Float = 0x0000001D,
    WGPUTextureFormat_RG32Uint = 0x0000001E,
    WGPUTextureFormat_RG32Sint = 0x0000001F,
    WGPUTextureFormat_RGBA16Uint = 0x00000020,
    WGPUTextureFormat_RGBA16Sint = 0x00000021,
    WGPUTextureFormat_RGBA16Float = 0x00000022,
    WGPUTextureFormat_RGBA32Float = 0x00000023,
    WGPUTextureFormat_RGBA32Uint = 0x00000024,
    WGPUTextureFormat_RGBA32Sint = 0x00000025,
    WGPUTextureFormat_Stencil8 = 0x00000026,
    WGPUTextureFormat_Depth16Unorm = 0x00000027,
    // The driver picks the real layout of the two Depth24Plus formats, so their depth cannot be
    // copied to or from a buffer. Depth16Unorm and Depth32Float have a fixed layout; use one of
    // them where the depth has to be read back.
    WGPUTextureFormat_Depth24Plus = 0x00000028,
    WGPUTextureFormat_Depth24PlusStencil8 = 0x00000029,
    WGPUTextureFormat_Depth32Float = 0x0000002A,
    WGPUTextureFormat_Depth32FloatStencil8 = 0x0000002B,
    // The BC formats need the TextureCompressionBC feature and store blocks of 4x4 texels, so a
    // row in a copy is a row of blocks. A BC1 block has 8 bytes: a texture 256 texels wide has 64
    // blocks and 512 bytes per row, and a height of 256 gives 64 rows. BC7 has 16 bytes per block
    // and so 1024 per row.
    WGPUTextureFormat_BC1RGBAUnorm = 0x0000002C,
    WGPUTextureFormat_BC1RGBAUnormSrgb = 0x0000002D,
    WGPUTextureFormat_BC2RGBAUnorm = 0x0000002E,
    WGPUTextureFormat_BC2RGBAUnormSrgb = 0x0000002F,
    WGPUTextureFormat_BC3RGBAUnorm = 0x00000030,
    WGPUTextureFormat_BC3RGBAUnormSrgb = 0x00000031,
    WGPUTextureFormat_BC4RUnorm = 0x00000032,
    WGPUTextureFormat_BC4RSnorm = 0x00000033,
    WGPUTextureFormat_BC5RGUnorm = 0x00000034,
    WGPUTextureFormat_BC5RGSnorm = 0x00000035,
    WGPUTextureFormat_BC6HRGBUfloat = 0x00000036,
    WGPUTextureFormat_BC6HRGBFloat = 0x00000037,
    WGPUTextureFormat_BC7RGBAUnorm = 0x00000038,
    WGPUTextureFormat_BC7RGBAUnormSrgb = 0x00000039,
    // ETC2 and EAC use 4x4 blocks too, under a feature of their own. RGB8, RGB8A1 and EACR11 take
    // 8 bytes a block, RGBA8 and EACRG11 take 16.
    WGPUTextureFormat_ETC2RGB8Unorm = 0x0000003A,
    WGPUTextureFormat_ETC2RGB8UnormSrgb = 0x0000003B,
    WGPUTextureFormat_ETC2RGB8A1Unorm = 0x0000003C,
    WGPUTextureFormat_ETC2RGB8A1UnormSrgb = 0x0000003D,
    WGPUTextureFormat_ETC2RGBA8Unorm = 0x0000003E,
    WGPUTextureFormat_ETC2RGBA8UnormSrgb = 0x0000003F,
    WGPUTextureFormat_EACR11Unorm = 0x00000040,
    WGPUTextureFormat_EACR11Snorm = 0x00000041,
    WGPUTextureFormat_EACRG11Unorm = 0x00000042,
    WGPUTextureFormat_EACRG11Snorm = 0x00000043,
    // An ASTC block takes 16 bytes whatever its footprint, so a larger footprint means fewer bits
    // per texel: 4x4 gives 128 / 16 = 8 bits and 8x8 gives 128 / 64 = 2. The width and height in
    // the name also set the units in which copies count rows and columns.
    WGPUTextureFormat_ASTC4x4Unorm = 0x00000044,
    WGPUTextureFormat_ASTC4x4UnormSrgb = 0x00000045,
    WGPUTextureFormat_ASTC5x4Unorm = 0x00000046,
    WGPUTextureFormat_ASTC5x4UnormSrgb = 0x00000047,
    WGPUTextureFormat_ASTC5x5Unorm = 0x00000048,
    WGPUTextureFormat_ASTC5x5UnormSrgb = 0x00000049,
    WGPUTextureFormat_ASTC6x5Unorm = 0x0000004A,
    WGPUTextureFormat_ASTC6x5UnormSrgb = 0x0000004B,
    WGPUTextureFormat_ASTC6x6Unorm = 0x0000004C,
    WGPUTextureFormat_ASTC6x6UnormSrgb = 0x0000004D,
    WGPUTextureFormat_ASTC8x5Unorm = 0x0000004E,
    WGPUTextureFormat_ASTC8x5UnormSrgb = 0x0000004F,
    WGPUTextureFormat_ASTC8x6Unorm = 0x00000050,
    WGPUTextureFormat_ASTC8x6UnormSrgb = 0x00000051,
    WGPUTextureFormat_ASTC8x8Unorm = 0x00000052,
    WGPUTextureFormat_ASTC8x8UnormSrgb = 0x00000053,
    WGPUTextureFormat_ASTC10x5Unorm = 0x00000054,
    WGPUTextureFormat_ASTC10x5UnormSrgb = 0x00000055,
    WGPUTextureFormat_ASTC10x6Unorm = 0x00000056,
    WGPUTextureFormat_ASTC10x6UnormSrgb = 0x00000057,
    WGPUTextureFormat_ASTC10x8Unorm = 0x00000058,
    WGPUTextureFormat_ASTC10x8UnormSrgb = 0x00000059,
    WGPUTextureFormat_ASTC10x10Unorm = 0x0000005A,
    WGPUTextureFormat_ASTC10x10UnormSrgb = 0x0000005B,
    WGPUTextureFormat_ASTC12x10Unorm = 0x0000005C,
    WGPUTextureFormat_ASTC12x10UnormSrgb = 0x0000005D,
    WGPUTextureFormat_ASTC12x12Unorm = 0x0000005E,
    WGPUTextureFormat_ASTC12x12UnormSrgb = 0x0000005F,
    WGPUTextureFormat_Force32 = 0x7FFFFFFF
} WGPUTextureFormat;

// Undefined means Float, which promises that the texture can be filtered. The 32-bit float formats
// do not meet that without the Float32Filterable feature and are bound as UnfilterableFloat.
typedef enum WGPUTextureSampleType {
    WGPUTextureSampleType_BindingNotUsed = 0x00000000,
    WGPUTextureSampleType_Undefined = 0x00000001,
    WGPUTextureSampleType_Float = 0x00000002,
    WGPUTextureSampleType_UnfilterableFloat = 0x00000003,
    WGPUTextureSampleType_Depth = 0x00000004,
    WGPUTextureSampleType_Sint = 0x00000005,
    WGPUTextureSampleType_Uint = 0x00000006,
    WGPUTextureSampleType_Force32 = 0x7FFFFFFF
} WGPUTextureSampleType;

// This is how a shader sees the texture, not how it was made: a 2D texture of 6 layers can be
// viewed as one 2D layer, as a 2DArray or as a Cube. A cube takes 6 layers and a CubeArray a
// multiple of 6.
typedef enum WGPUTextureViewDimension {
    WGPUTextureViewDimension_Undefined = 0x00000000,
    WGPUTextureViewDimension_1D = 0x00000001,
    WGPUTextureViewDimension_2D = 0x00000002,
    WGPUTextureViewDimension_2DArray = 0x00000003,
    WGPUTextureViewDimension_Cube = 0x00000004,
    WGPUTextureViewDimension_CubeArray = 0x00000005,
    WGPUTextureViewDimension_3D = 0x00000006,
    WGPUTextureViewDimension_Force32 = 0x7FFFFFFF
} WGPUTextureViewDimension;

// Three components exist just for the 32-bit kinds. Three bytes or three 16-bit values have to be
// padded to four in the vertex data. Unorm and Snorm reach the shader as floats, so byte 255
// arrives as 1.0 in Unorm8, while Uint and Sint stay integers.
typedef enum WGPUVertexFormat {
    WGPUVertexFormat_Uint8 = 0x00000001,
    WGPUVertexFormat_Uint8x2 = 0x00000002,
    WGPUVertexFormat_Uint8x4 = 0x00000003,
    WGPUVertexFormat_Sint8 = 0x00000004,
    WGPUVertexFormat_Sint8x2 = 0x00000005,
    WGPUVertexFormat_Sint8x4 = 0x00000006,
    WGPUVertexFormat_Unorm8 = 0x00000007,
    WGPUVertexFormat_Unorm8x2 = 0x00000008,
    WGPUVertexFormat_Unorm8x4 = 0x00000009,
    WGPUVertexFormat_Snorm8 = 0x0000000A,
    WGPUVertexFormat_Snorm8x2 = 0x0000000B,
    WGPUVertexFormat_Snorm8x4 = 0x0000000C,
    WGPUVertexFormat_Uint16 = 0x0000000D,
    WGPUVertexFormat_Uint16x2 = 0x0000000E,
    WGPUVertexFormat_Uint16x4 = 0x0000000F,
    WGPUVertexFormat_Sint16 = 0x00000010,
    WGPUVertexFormat_Sint16x2 = 0x00000011,
    WGPUVertexFormat_Sint16x4 = 0x00000012,
    WGPUVertexFormat_Unorm16 = 0x00000013,
    WGPUVertexFormat_Unorm16x2 = 0x00000014,
    WGPUVertexFormat_Unorm16x4 = 0x00000015,
    WGPUVertexFormat_Snorm16 = 0x00000016,
    WGPUVertexFormat_Snorm16x2 = 0x00000017,
    WGPUVertexFormat_Snorm16x4 = 0x00000018,
    WGPUVertexFormat_Float16 = 0x00000019,
    WGPUVertexFormat_Float16x2 = 0x0000001A,
    WGPUVertexFormat_Float16x4 = 0x0000001B,
    WGPUVertexFormat_Float32 = 0x0000001C,
    WGPUVertexFormat_Float32x2 = 0x0000001D,
    WGPUVertexFormat_Float32x3 = 0x0000001E,
    WGPUVertexFormat_Float32x4 = 0x0000001F,
    WGPUVertexFormat_Uint32 = 0x00000020,
    WGPUVertexFormat_Uint32x2 = 0x00000021,
    WGPUVertexFormat_Uint32x3 = 0x00000022,
    WGPUVertexFormat_Uint32x4 = 0x00000023,
    WGPUVertexFormat_Sint32 = 0x00000024,
    WGPUVertexFormat_Sint32x2 = 0x00000025,
    WGPUVertexFormat_Sint32x3 = 0x00000026,
    WGPUVertexFormat_Sint32x4 = 0x00000027,
    WGPUVertexFormat_Unorm10_10_10_2 = 0x00000028,
    // Takes four bytes in the order blue, green, red, alpha and hands them to the shader as red,
    // green, blue, alpha, so colours packed that way need no rearranging.
    WGPUVertexFormat_Unorm8x4BGRA = 0x00000029,
    WGPUVertexFormat_Force32 = 0x7FFFFFFF
} WGPUVertexFormat;

// Vertex moves to the next element with each vertex, Instance with each instance. Undefined on a
// buffer that has attributes means Vertex.
typedef enum WGPUVertexStepMode {
    WGPUVertexStepMode_Undefined = 0x00000000,
    WGPUVertexStepMode_Vertex = 0x00000001,
    WGPUVertexStepMode_Instance = 0x00000002,
    WGPUVertexStepMode_Force32 = 0x7FFFFFFF
} WGPUVertexStepMode;

// Success means that at least one of the futures is complete. Which ones has to be read from the
// completed field of each entry.
typedef enum WGPUWaitStatus {
    WGPUWaitStatus_Success = 0x00000001,
    WGPUWaitStatus_TimedOut = 0x00000002,
    WGPUWaitStatus_Error = 0x00000003,
    WGPUWaitStatus_Force32 = 0x7FFFFFFF
} WGPUWaitStatus;

// ---- Bit flags (64-bit) -----------------------------------------------------------------

typedef WGPUFlags WGPUBufferUsage;
// The flags are 64-bit constants, since an enum cannot portably hold that width in C, and are
// combined with |. Without further features, MapRead goes together with CopyDst alone and MapWrite
// with CopySrc alone, so GPU data is read back by copying it into a separate mappable buffer.
static const WGPUBufferUsage WGPUBufferUsage_None = 0x0000000000000000;
static const WGPUBufferUsage WGPUBufferUsage_MapRead = 0x0000000000000001;
static const WGPUBufferUsage WGPUBufferUsage_MapWrite = 0x0000000000000002;
static const WGPUBufferUsage WGPUBufferUsage_CopySrc = 0x0000000000000004;
static const WGPUBufferUsage WGPUBufferUsage_CopyDst = 0x0000000000000008;
static const WGPUBufferUsage WGPUBufferUsage_Index = 0x0000000000000010;
static const WGPUBufferUsage WGPUBufferUsage_Vertex = 0x0000000000000020;
static const WGPUBufferUsage WGPUBufferUsage_Uniform = 0x0000000000000040;
static const WGPUBufferUsage WGPUBufferUsage_Storage = 0x0000000000000080;
static const WGPUBufferUsage WGPUBufferUsage_Indirect = 0x0000000000000100;
static const WGPUBufferUsage WGPUBufferUsage_QueryResolve = 0x0000000000000200;

typedef WGPUFlags WGPUColorWriteMask;
// None is zero, so a zero-filled WGPUColorTargetState draws nothing into its target and reports no
// error. All is 1 | 2 | 4 | 8 = 15.
static const WGPUColorWriteMask WGPUColorWriteMask_None = 0x0000000000000000;
static const WGPUColorWriteMask WGPUColorWriteMask_Red = 0x0000000000000001;
static const WGPUColorWriteMask WGPUColorWriteMask_Green = 0x0000000000000002;
static const WGPUColorWriteMask WGPUColorWriteMask_Blue = 0x0000000000000004;
static const WGPUColorWriteMask WGPUColorWriteMask_Alpha = 0x0000000000000008;
static const WGPUColorWriteMask WGPUColorWriteMask_All = 0x000000000000000F;

typedef WGPUFlags WGPUMapMode;
static const WGPUMapMode WGPUMapMode_None = 0x0000000000000000;
static const WGPUMapMode WGPUMapMode_Read = 0x0000000000000001;
static const WGPUMapMode WGPUMapMode_Write = 0x0000000000000002;

typedef WGPUFlags WGPUShaderStage;
// A binding has to be visible to each stage that uses it. Vertex and Fragment together are 1 | 2 =
// 3.
static const WGPUShaderStage WGPUShaderStage_None = 0x0000000000000000;
static const WGPUShaderStage WGPUShaderStage_Vertex = 0x0000000000000001;
static const WGPUShaderStage WGPUShaderStage_Fragment = 0x0000000000000002;
static const WGPUShaderStage WGPUShaderStage_Compute = 0x0000000000000004;

typedef WGPUFlags WGPUTextureUsage;
// The flag types are all the same integer to the compiler, which therefore accepts a buffer flag
// where a texture flag belongs. The numbers differ: CopySrc is 1 here and 4 for buffers, and a
// texture flag of 4 is TextureBinding.
static const WGPUTextureUsage WGPUTextureUsage_None = 0x0000000000000000;
static const WGPUTextureUsage WGPUTextureUsage_CopySrc = 0x0000000000000001;
static const WGPUTextureUsage WGPUTextureUsage_CopyDst = 0x0000000000000002;
static const WGPUTextureUsage WGPUTextureUsage_TextureBinding = 0x0000000000000004;
static const WGPUTextureUsage WGPUTextureUsage_StorageBinding = 0x0000000000000008;
static const WGPUTextureUsage WGPUTextureUsage_RenderAttachment = 0x0000000000000010;

// ---- Callbacks ----------------------------------------------------------------------

typedef struct WGPUStringView {
    // The text may be part of a longer string, so with an explicit length there need not be a NUL
    // after it. Code that prints a callback's message must go by the length rather than treat data
    // as a C string.
    const char* data;
    size_t length;  // WGPU_STRLEN: data is NUL-terminated (or null for "no string")
} WGPUStringView;

// As with the other callbacks, the message belongs to the library and is valid during the call;
// copy what has to last longer. The two user pointers come back just as they were given.
typedef void (*WGPUBufferMapCallback)(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1,
                                      void* userdata2);
// This callback and the uncaptured-error one get a pointer to the device handle, while
// WGPURequestDeviceCallback gets the handle itself.
typedef void (*WGPUDeviceLostCallback)(const WGPUDevice* device, WGPUDeviceLostReason reason,
                                       WGPUStringView message, void* userdata1, void* userdata2);
typedef void (*WGPULoggingCallback)(WGPULoggingType type, WGPUStringView message, void* userdata1,
                                    void* userdata2);
typedef void (*WGPUPopErrorScopeCallback)(WGPUPopErrorScopeStatus status, WGPUErrorType type,
                                          WGPUStringView message, void* userdata1, void* userdata2);
// Dawn passes a message too (newer headers than the one these declarations follow drop it).
typedef void (*WGPUQueueWorkDoneCallback)(WGPUQueueWorkDoneStatus status, WGPUStringView message, void* userdata1,
                                          void* userdata2);
// On success the adapter arrives with a reference that now belongs to the receiver, who has to
// release it. The device in the next callback follows the same rule.
typedef void (*WGPURequestAdapterCallback)(WGPURequestAdapterStatus status, WGPUAdapter adapter,
                                           WGPUStringView message, void* userdata1, void* userdata2);
typedef void (*WGPURequestDeviceCallback)(WGPURequestDeviceStatus status, WGPUDevice device,
                                          WGPUStringView message, void* userdata1, void* userdata2);
typedef void (*WGPUUncapturedErrorCallback)(const WGPUDevice* device, WGPUErrorType type,
                                            WGPUStringView message, void* userdata1, void* userdata2);

// ---- Structs (fields exactly as the library lays them out) ----------------------------

typedef struct WGPUChainedStruct {
    // The link to the next extension, or null at the end. An extension struct starts with this
    // header, so its address is also the header's address and the library can walk the list
    // without knowing each type beforehand.
    const struct WGPUChainedStruct* next;
    WGPUSType sType;
} WGPUChainedStruct;

typedef struct WGPUBufferMapCallbackInfo {
    // The callback infos are passed by value, so the struct itself may live on the stack. What the
    // user pointers refer to must stay alive until the callback has run, which may be long after
    // the call that registered it has returned.
    const WGPUChainedStruct* nextInChain;
    WGPUCallbackMode mode;
    WGPUBufferMapCallback callback;
    void* userdata1;
    void* userdata2;
} WGPUBufferMapCallbackInfo;

typedef struct WGPUDeviceLostCallbackInfo {
    const WGPUChainedStruct* nextInChain;
    WGPUCallbackMode mode;
    // Handed over in the device descriptor, yet it runs when the device is lost, perhaps at the
    // very end of the program. Its user data therefore has to outlive the device.
    WGPUDeviceLostCallback callback;
    void* userdata1;
    void* userdata2;
} WGPUDeviceLostCallbackInfo;

// No mode: logging messages are delivered as they happen, on any thread.
typedef struct WGPULoggingCallbackInfo {
    const WGPUChainedStruct* nextInChain;
    WGPULoggingCallback callback;
    void* userdata1;
    void* userdata2;
} WGPULoggingCallbackInfo;

typedef struct WGPUPopErrorScopeCallbackInfo {
    const WGPUChainedStruct* nextInChain;
    WGPUCallbackMode mode;
    WGPUPopErrorScopeCallback callback;
    void* userdata1;
    void* userdata2;
} WGPUPopErrorScopeCallbackInfo;

typedef struct WGPUQueueWorkDoneCallbackInfo {
    const WGPUChainedStruct* nextInChain;
    WGPUCallbackMode mode;
    WGPUQueueWorkDoneCallback callback;
    void* userdata1;
    void* userdata2;
} WGPUQueueWorkDoneCallbackInfo;

typedef struct WGPURequestAdapterCallbackInfo {
    const WGPUChainedStruct* nextInChain;
    WGPUCallbackMode mode;
    WGPURequestAdapterCallback callback;
    void* userdata1;
    void* userdata2;
} WGPURequestAdapterCallbackInfo;

typedef struct WGPURequestDeviceCallbackInfo {
    const WGPUChainedStruct* nextInChain;
    WGPUCallbackMode mode;
    WGPURequestDeviceCallback callback;
    void* userdata1;
    void* userdata2;
} WGPURequestDeviceCallbackInfo;

// No mode: uncaptured errors are delivered as they happen.
typedef struct WGPUUncapturedErrorCallbackInfo {
    const WGPUChainedStruct* nextInChain;
    WGPUUncapturedErrorCallback callback;
    void* userdata1;
    void* userdata2;
} WGPUUncapturedErrorCallbackInfo;

typedef struct WGPUFuture {
    // A plain number, not a counted object: it can be copied freely and there is nothing to
    // release. Dropping it does not cancel the operation.
    uint64_t id;
} WGPUFuture;

typedef struct WGPUFutureWaitInfo {
    WGPUFuture future;
    // Written by wgpuInstanceWaitAny for each entry. The caller fills in the future and reads this
    // afterwards.
    WGPUBool completed;
} WGPUFutureWaitInfo;

typedef struct WGPUInstanceCapabilities {
    WGPUChainedStruct* nextInChain;
    // Has to be set for wgpuInstanceWaitAny to accept a timeout other than zero. Without it a
    // caller can still poll with a timeout of zero.
    WGPUBool timedWaitAnyEnable;
    size_t timedWaitAnyMaxCount;
} WGPUInstanceCapabilities;

typedef struct WGPUInstanceDescriptor {
    const WGPUChainedStruct* nextInChain;
    // Held inside the descriptor rather than pointed to, so its size counts toward the
    // descriptor's layout. A zero-filled one asks for no timed waits.
    WGPUInstanceCapabilities capabilities;
} WGPUInstanceDescriptor;

// Dawn's own instance options (its C++ dawn::native::DawnInstanceDescriptor),
// chained into an instance descriptor. The library carries no debug information
// for it: the layout is the one its constructor writes (sType at 8, validation
// level 2 at 32, the logging callback zeroed from 40 to 72). The count shares the
// word after sType, so the chain header is spelt out rather than nested.
typedef struct WGPUDawnInstanceDescriptor {
    // The first two fields match WGPUChainedStruct, so the address can be cast when chaining. A
    // nested header would take 16 bytes with its padding and push the count from offset 12 to 16.
    const WGPUChainedStruct* next;
    WGPUSType sType;
    uint32_t additionalRuntimeSearchPathsCount;
    const char* const* additionalRuntimeSearchPaths;
    void* platform;
    // This governs the debug layers of the graphics API underneath, such as Vulkan's. WebGPU's own
    // checking of calls is a separate matter.
    uint32_t backendValidationLevel;  // 0 full, 1 partial, 2 disabled
    uint8_t beginCaptureOnStartup;
    WGPULoggingCallbackInfo loggingCallbackInfo;
} WGPUDawnInstanceDescriptor;
#define WGPU_DAWN_BACKEND_VALIDATION_DISABLED 2u

// Dawn's toggles, chained into an instance or device descriptor.
typedef struct WGPUDawnTogglesDescriptor {
    // The sType here has to be WGPUSType_DawnTogglesDescriptor. Each list below is a count with an
    // array of that many NUL-terminated names; a count of zero leaves its list out.
    WGPUChainedStruct chain;
    size_t enabledToggleCount;
    const char* const* enabledToggles;
    size_t disabledToggleCount;
    const char* const* disabledToggles;
} WGPUDawnTogglesDescriptor;

// Dawn's blob cache hooks. Load is asked first with a null value (or one too small)
// for the size it would return, and returns 0 when it holds nothing for the key.
typedef size_t (*WGPUDawnLoadCacheDataFunction)(const void* key, size_t keySize, void* value, size_t valueSize,
                                                void* userdata);
// The counterpart of the load hook. Key and value are borrowed for the call, so the function
// copies them. With a stored value of 4096 bytes, a later load with a null value returns 4096, and
// the next one with a buffer that size receives the bytes.
typedef void (*WGPUDawnStoreCacheDataFunction)(const void* key, size_t keySize, const void* value,
                                               size_t valueSize, void* userdata);

// Chained into a device descriptor: where Dawn keeps compiled pipelines between runs.
typedef struct WGPUDawnCacheDeviceDescriptor {
    WGPUChainedStruct chain;
    // Keeps the cache entries of differing users apart: it goes into the keys, so data stored
    // under one isolation key is not found under another.
    WGPUStringView isolationKey;
    WGPUDawnLoadCacheDataFunction loadDataFunction;
    WGPUDawnStoreCacheDataFunction storeDataFunction;
    // Passed unchanged to both functions above, so it has to stay valid for as long as the device
    // may call them.
    void* functionUserdata;
} WGPUDawnCacheDeviceDescriptor;

typedef struct WGPURequestAdapterOptions {
    const WGPUChainedStruct* nextInChain;
    WGPUFeatureLevel featureLevel;
    WGPUPowerPreference powerPreference;
    // Asks for a fallback adapter, usually one that runs in software, even where a GPU is present.
    WGPUBool forceFallbackAdapter;
    WGPUBackendType backendType;
    // An adapter that is to draw to a window has to be picked with that window's surface here, so
    // the surface is created before the request. Null is for work that is never presented.
    WGPUSurface compatibleSurface;
} WGPURequestAdapterOptions;

typedef struct WGPUAdapterInfo {
    WGPUChainedStruct* nextInChain;
    // wgpuAdapterGetInfo allocates the four strings in the library. They stay valid until
    // wgpuAdapterInfoFreeMembers is called, so copy any that are to be kept.
    WGPUStringView vendor;
    WGPUStringView architecture;
    WGPUStringView device;
    WGPUStringView description;
    WGPUBackendType backendType;
    WGPUAdapterType adapterType;
    uint32_t vendorID;
    uint32_t deviceID;
    uint32_t subgroupMinSize;
    uint32_t subgroupMaxSize;
} WGPUAdapterInfo;

typedef struct WGPULimits {
    // The struct works in both directions: the library fills it to report limits, and a caller
    // fills it to ask for them. In a query the chain has to be valid, or null, before the call,
    // because the library writes through it.
    WGPUChainedStruct* nextInChain;
    uint32_t maxTextureDimension1D;
    uint32_t maxTextureDimension2D;
    uint32_t maxTextureDimension3D;
    uint32_t maxTextureArrayLayers;
    uint32_t maxBindGroups;
    uint32_t maxBindGroupsPlusVertexBuffers;
    uint32_t maxBindingsPerBindGroup;
    uint32_t maxDynamicUniformBuffersPerPipelineLayout;
    uint32_t maxDynamicStorageBuffersPerPipelineLayout;
    uint32_t maxSampledTexturesPerShaderStage;
    uint32_t maxSamplersPerShaderStage;
    uint32_t maxStorageBuffersPerShaderStage;
    uint32_t maxStorageTexturesPerShaderStage;
    uint32_t maxUniformBuffersPerShaderStage;
    // The pointer and the fourteen 32-bit limits above take 8 + 56 = 64 bytes, so this 64-bit
    // field starts at 64 without padding. Adding or removing one limit above would shift what
    // follows.
    uint64_t maxUniformBufferBindingSize;
    uint64_t maxStorageBufferBindingSize;
    // For the two alignments a smaller value is the better one, the reverse of the maximums. A
    // buffer binding's offset must be a multiple: with an alignment of 256, data that would start
    // at byte 300 moves to 512.
    uint32_t minUniformBufferOffsetAlignment;
    uint32_t minStorageBufferOffsetAlignment;
    uint32_t maxVertexBuffers;
    // The three 32-bit limits before this end at offset 92, so the compiler adds four bytes and
    // the field lies at 96.
    uint64_t maxBufferSize;
    uint32_t maxVertexAttributes;
    uint32_t maxVertexBufferArrayStride;
    uint32_t maxInterStageShaderVariables;
    uint32_t maxColorAttachments;
    uint32_t maxColorAttachmentBytesPerSample;
    uint32_t maxComputeWorkgroupStorageSize;
    uint32_t maxComputeInvocationsPerWorkgroup;
    uint32_t maxComputeWorkgroupSizeX;
    uint32_t maxComputeWorkgroupSizeY;
    uint32_t maxComputeWorkgroupSizeZ;
    uint32_t maxComputeWorkgroupsPerDimension;
    // The upper bound in bytes for WGPUPipelineLayoutDescriptor::immediateSize, and so for the
    // data that wgpuRenderPassEncoderSetImmediateData can write.
    uint32_t maxImmediateSize;
} WGPULimits;

// Chained into WGPULimits: the limits that compatibility-level devices add.
typedef struct WGPUCompatibilityModeLimits {
    WGPUChainedStruct chain;
    uint32_t maxStorageBuffersInVertexStage;
    uint32_t maxStorageTexturesInVertexStage;
    uint32_t maxStorageBuffersInFragmentStage;
    uint32_t maxStorageTexturesInFragmentStage;
} WGPUCompatibilityModeLimits;

typedef struct WGPUSupportedFeatures {
    // The library allocates the array and wgpuSupportedFeaturesFreeMembers gives it back. The
    // caller neither sizes it nor frees it any other way.
    size_t featureCount;
    const WGPUFeatureName* features;
} WGPUSupportedFeatures;

typedef struct WGPUQueueDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
} WGPUQueueDescriptor;

typedef struct WGPUDeviceDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    // The count and the array belong together, and a count of zero takes no optional features. The
    // device then refuses uses of a feature that was not listed, even where the hardware has it.
    size_t requiredFeatureCount;
    const WGPUFeatureName* requiredFeatures;
    // Null asks for the default limits, however large the adapter's own are. Values beyond the
    // adapter's make the request fail, so they are usually derived from wgpuAdapterGetLimits.
    const WGPULimits* requiredLimits;
    WGPUQueueDescriptor defaultQueue;
    WGPUDeviceLostCallbackInfo deviceLostCallbackInfo;
    // Gets the errors that no open error scope has caught. Without a callback here such errors are
    // easy to miss, since the failing calls return nothing that shows them.
    WGPUUncapturedErrorCallbackInfo uncapturedErrorCallbackInfo;
} WGPUDeviceDescriptor;

typedef struct WGPUSurfaceDescriptor {
    // The window comes in through this chain; the descriptor itself has no more than a label. A
    // surface cannot be made without a source chained here.
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
} WGPUSurfaceDescriptor;

// Chained into WGPUSurfaceDescriptor: an X11 window of an Xlib display.
typedef struct WGPUSurfaceSourceXlibWindow {
    WGPUChainedStruct chain;
    // The Display pointer, kept as void* so that the Xlib headers are not needed here. The display
    // connection has to stay open for as long as the surface exists.
    void* display;
    uint64_t window;
} WGPUSurfaceSourceXlibWindow;

typedef struct WGPUSurfaceCapabilities {
    WGPUChainedStruct* nextInChain;
    WGPUTextureUsage usages;
    // The format and present mode lists, with their counts, are the kind of input
    // choose_surface_format and choose_present_mode take. The arrays belong to the library, so
    // choose before calling wgpuSurfaceCapabilitiesFreeMembers.
    size_t formatCount;
    const WGPUTextureFormat* formats;
    size_t presentModeCount;
    const WGPUPresentMode* presentModes;
    size_t alphaModeCount;
    const WGPUCompositeAlphaMode* alphaModes;
} WGPUSurfaceCapabilities;

typedef struct WGPUSurfaceConfiguration {
    const WGPUChainedStruct* nextInChain;
    // The surface's textures are created on this device, so after a device loss the surface has to
    // be configured again with the new one.
    WGPUDevice device;
    WGPUTextureFormat format;
    WGPUTextureUsage usage;
    // The size in pixels, which must not be zero. A minimised window of size 0 must not be
    // configured, and a resize needs a new configuration.
    uint32_t width;
    uint32_t height;
    // Lists further formats in which views of the surface's textures may be made. WebGPU allows
    // those that differ from the main format just in being sRGB or not.
    size_t viewFormatCount;
    const WGPUTextureFormat* viewFormats;
    WGPUCompositeAlphaMode alphaMode;
    WGPUPresentMode presentMode;
} WGPUSurfaceConfiguration;

typedef struct WGPUSurfaceTexture {
    WGPUChainedStruct* nextInChain;
    // To be used with one of the two Success statuses; check status first. The caller owns a
    // reference to it and releases it once the frame is done.
    WGPUTexture texture;
    WGPUSurfaceGetCurrentTextureStatus status;
} WGPUSurfaceTexture;

typedef struct WGPUBufferDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUBufferUsage usage;
    uint64_t size;
    // Gives a buffer that is mapped from the start, whatever its usage, so that it can be filled
    // without a staging copy. The size must then be a multiple of 4, and the buffer has to be
    // unmapped before the GPU may use it.
    WGPUBool mappedAtCreation;
} WGPUBufferDescriptor;

typedef struct WGPUExtent3D {
    uint32_t width;
    uint32_t height;
    // The depth of a 3D texture, or the number of layers otherwise. An ordinary 2D texture or copy
    // needs 1; with a zero-filled field a texture is invalid and a copy moves nothing.
    uint32_t depthOrArrayLayers;
} WGPUExtent3D;

typedef struct WGPUOrigin3D {
    uint32_t x;
    uint32_t y;
    // The first slice of a 3D texture or the first layer of an array, matching depthOrArrayLayers
    // in the extent.
    uint32_t z;
} WGPUOrigin3D;

typedef struct WGPUTextureDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUTextureUsage usage;
    WGPUTextureDimension dimension;
    WGPUExtent3D size;
    WGPUTextureFormat format;
    // At least 1. The longest full chain for 1024 x 512 has 11 levels, because 1024 can be halved
    // ten times before it reaches 1.
    uint32_t mipLevelCount;
    // WebGPU knows 1 and 4. A texture with 4 samples has a single mip level and cannot be copied
    // to a buffer; resolve it into a single-sample texture first.
    uint32_t sampleCount;
    size_t viewFormatCount;
    const WGPUTextureFormat* viewFormats;
} WGPUTextureDescriptor;

typedef struct WGPUTextureViewDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    // Undefined takes the texture's format. Another one has to be listed in the texture's
    // viewFormats when the texture is created, since it cannot be added later.
    WGPUTextureFormat format;
    WGPUTextureViewDimension dimension;
    uint32_t baseMipLevel;
    uint32_t mipLevelCount;
    uint32_t baseArrayLayer;
    uint32_t arrayLayerCount;
    WGPUTextureAspect aspect;
    // Zero inherits the usage of the texture. Anything else must be a subset of it.
    WGPUTextureUsage usage;
} WGPUTextureViewDescriptor;

typedef struct WGPUSamplerDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUAddressMode addressModeU;
    WGPUAddressMode addressModeV;
    WGPUAddressMode addressModeW;
    WGPUFilterMode magFilter;
    WGPUFilterMode minFilter;
    WGPUMipmapFilterMode mipmapFilter;
    float lodMinClamp;
    // A zero-filled descriptor limits sampling to the base level, since both clamps are then 0.
    // WebGPU's default upper clamp is 32, enough for any mip chain.
    float lodMaxClamp;
    WGPUCompareFunction compare;
    // Must be at least 1, so zero-filling is not enough here either. A value above 1 requires all
    // three filters to be Linear.
    uint16_t maxAnisotropy;
} WGPUSamplerDescriptor;

typedef struct WGPUShaderModuleDescriptor {
    // The shader text or binary is not a field of this struct; it has to be chained here. A
    // descriptor without a source is an error.
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
} WGPUShaderModuleDescriptor;

// Chained into WGPUShaderModuleDescriptor: the module's WGSL text.
typedef struct WGPUShaderSourceWGSL {
    WGPUChainedStruct chain;
    WGPUStringView code;
} WGPUShaderSourceWGSL;

typedef struct WGPUBufferBindingLayout {
    const WGPUChainedStruct* nextInChain;
    WGPUBufferBindingType type;
    // Lets one bind group serve many draws: the offset is added to the bound one when the group is
    // set. Such a binding takes one entry in the dynamicOffsets array of each SetBindGroup call.
    WGPUBool hasDynamicOffset;
    // With a size given here, bindings are checked once, when the bind group is created. With zero
    // the size is checked against the shader at each draw or dispatch instead.
    uint64_t minBindingSize;
} WGPUBufferBindingLayout;

typedef struct WGPUSamplerBindingLayout {
    const WGPUChainedStruct* nextInChain;
    WGPUSamplerBindingType type;
} WGPUSamplerBindingLayout;

typedef struct WGPUTextureBindingLayout {
    const WGPUChainedStruct* nextInChain;
    WGPUTextureSampleType sampleType;
    WGPUTextureViewDimension viewDimension;
    WGPUBool multisampled;
} WGPUTextureBindingLayout;

typedef struct WGPUStorageTextureBindingLayout {
    const WGPUChainedStruct* nextInChain;
    WGPUStorageTextureAccess access;
    WGPUTextureFormat format;
    WGPUTextureViewDimension viewDimension;
} WGPUStorageTextureBindingLayout;

typedef struct WGPUBindGroupLayoutEntry {
    const WGPUChainedStruct* nextInChain;
    uint32_t binding;
    // Covers the shader stages that may use the binding. A Storage buffer that shaders can write
    // must not be visible to the Vertex stage.
    WGPUShaderStage visibility;
    uint32_t bindingArraySize;
    // One of the four layouts from here on describes the binding; the others stay zero, which
    // their enums define as BindingNotUsed. Filling in two makes the entry invalid.
    WGPUBufferBindingLayout buffer;
    WGPUSamplerBindingLayout sampler;
    WGPUTextureBindingLayout texture;
    WGPUStorageTextureBindingLayout storageTexture;
} WGPUBindGroupLayoutEntry;

typedef struct WGPUBindGroupLayoutDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    size_t entryCount;
    const WGPUBindGroupLayoutEntry* entries;
} WGPUBindGroupLayoutDescriptor;

typedef struct WGPUBindGroupEntry {
    const WGPUChainedStruct* nextInChain;
    uint32_t binding;
    // As in the layout entry, one resource is set: a buffer, a sampler or a texture view. Offset
    // and size matter for a buffer, where size may be WGPU_WHOLE_SIZE but not zero.
    WGPUBuffer buffer;
    uint64_t offset;
    uint64_t size;
    WGPUSampler sampler;
    WGPUTextureView textureView;
} WGPUBindGroupEntry;

typedef struct WGPUBindGroupDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUBindGroupLayout layout;
    size_t entryCount;
    const WGPUBindGroupEntry* entries;
} WGPUBindGroupDescriptor;

typedef struct WGPUPipelineLayoutDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    size_t bindGroupLayoutCount;
    // The position in this array is the group number in the shader, so element 1 serves @group(1).
    // Pipelines that agree on the first layouts can share the groups already set for them.
    const WGPUBindGroupLayout* bindGroupLayouts;
    uint32_t immediateSize;
} WGPUPipelineLayoutDescriptor;

typedef struct WGPUConstantEntry {
    const WGPUChainedStruct* nextInChain;
    // Names an override constant of the shader: its identifier, or its number as decimal text if
    // it was declared with @id. The value is a double and is converted to the constant's type.
    WGPUStringView key;
    double value;
} WGPUConstantEntry;

typedef struct WGPUVertexAttribute {
    const WGPUChainedStruct* nextInChain;
    WGPUVertexFormat format;
    // Counted from the start of the element, not of the buffer. With a Float32x2 at 0 and a
    // Unorm8x4 at 8, the element is 8 + 4 = 12 bytes long, and that is the arrayStride.
    uint64_t offset;
    uint32_t shaderLocation;
} WGPUVertexAttribute;

typedef struct WGPUVertexBufferLayout {
    const WGPUChainedStruct* nextInChain;
    WGPUVertexStepMode stepMode;
    // The distance between elements, a multiple of 4. Zero is allowed and gives each vertex or
    // instance the same element.
    uint64_t arrayStride;
    size_t attributeCount;
    const WGPUVertexAttribute* attributes;
} WGPUVertexBufferLayout;

typedef struct WGPUVertexState {
    const WGPUChainedStruct* nextInChain;
    WGPUShaderModule module;
    // A null string of length WGPU_STRLEN lets the library take the module's entry point for this
    // stage if there is exactly one. A zero-filled view is different: it is an empty name.
    WGPUStringView entryPoint;
    size_t constantCount;
    const WGPUConstantEntry* constants;
    size_t bufferCount;
    // The index in this array is the slot number of wgpuRenderPassEncoderSetVertexBuffer.
    const WGPUVertexBufferLayout* buffers;
} WGPUVertexState;

typedef struct WGPUPrimitiveState {
    const WGPUChainedStruct* nextInChain;
    WGPUPrimitiveTopology topology;
    // Needed for indexed strips, where the largest index value, 0xFFFF or 0xFFFFFFFF, starts a new
    // strip. It must agree with the format given to wgpuRenderPassEncoderSetIndexBuffer.
    WGPUIndexFormat stripIndexFormat;
    WGPUFrontFace frontFace;
    WGPUCullMode cullMode;
    // Turning this on needs the DepthClipControl feature. Fragments beyond the near and far planes
    // are then kept instead of being clipped away.
    WGPUBool unclippedDepth;
} WGPUPrimitiveState;

typedef struct WGPUStencilFaceState {
    // Undefined here means that the stencil test passes, while depthFailOp applies where the
    // stencil test passes and the depth test fails.
    WGPUCompareFunction compare;
    WGPUStencilOperation failOp;
    WGPUStencilOperation depthFailOp;
    WGPUStencilOperation passOp;
} WGPUStencilFaceState;

typedef struct WGPUDepthStencilState {
    const WGPUChainedStruct* nextInChain;
    WGPUTextureFormat format;
    WGPUOptionalBool depthWriteEnabled;
    WGPUCompareFunction depthCompare;
    WGPUStencilFaceState stencilFront;
    WGPUStencilFaceState stencilBack;
    // Both sides of the stencil comparison are ANDed with this. At zero, 0 is compared with 0, so
    // Equal passes everywhere; an unmasked test needs all bits set.
    uint32_t stencilReadMask;
    uint32_t stencilWriteMask;
    int32_t depthBias;
    float depthBiasSlopeScale;
    float depthBiasClamp;
} WGPUDepthStencilState;

typedef struct WGPUMultisampleState {
    const WGPUChainedStruct* nextInChain;
    uint32_t count;
    // One bit per sample. Zero drops every sample and nothing is drawn, so the ordinary value is
    // 0xFFFFFFFF, with a count of 1 or 4 that matches the attachments.
    uint32_t mask;
    WGPUBool alphaToCoverageEnabled;
} WGPUMultisampleState;

typedef struct WGPUBlendComponent {
    // The result is source * srcFactor op destination * dstFactor. With Add, SrcAlpha and
    // OneMinusSrcAlpha, a source of 0.8 with alpha 0.25 over 0.4 gives 0.2 + 0.3 = 0.5.
    WGPUBlendOperation operation;
    WGPUBlendFactor srcFactor;
    WGPUBlendFactor dstFactor;
} WGPUBlendComponent;

typedef struct WGPUBlendState {
    WGPUBlendComponent color;
    WGPUBlendComponent alpha;
} WGPUBlendState;

typedef struct WGPUColorTargetState {
    const WGPUChainedStruct* nextInChain;
    WGPUTextureFormat format;
    // Null switches blending off, so the fragment's output replaces what is there. Formats that
    // cannot be blended, such as the integer ones, need null.
    const WGPUBlendState* blend;
    WGPUColorWriteMask writeMask;
} WGPUColorTargetState;

typedef struct WGPUFragmentState {
    const WGPUChainedStruct* nextInChain;
    WGPUShaderModule module;
    WGPUStringView entryPoint;
    size_t constantCount;
    const WGPUConstantEntry* constants;
    size_t targetCount;
    const WGPUColorTargetState* targets;
} WGPUFragmentState;

typedef struct WGPURenderPipelineDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    // Null lets the library derive the layout from the shaders. Bind groups for such a pipeline
    // have to use the layout from wgpuRenderPipelineGetBindGroupLayout and do not fit other
    // pipelines.
    WGPUPipelineLayout layout;
    WGPUVertexState vertex;
    WGPUPrimitiveState primitive;
    // Null means no depth or stencil. The pipeline and the pass must agree: a pipeline with a
    // depth format cannot be used in a pass without a matching attachment.
    const WGPUDepthStencilState* depthStencil;
    WGPUMultisampleState multisample;
    // Null makes a pipeline without a fragment stage, which writes depth or stencil alone, as for
    // a shadow map.
    const WGPUFragmentState* fragment;
} WGPURenderPipelineDescriptor;

typedef struct WGPUComputeState {
    const WGPUChainedStruct* nextInChain;
    WGPUShaderModule module;
    WGPUStringView entryPoint;
    size_t constantCount;
    const WGPUConstantEntry* constants;
} WGPUComputeState;

typedef struct WGPUComputePipelineDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    WGPUPipelineLayout layout;
    WGPUComputeState compute;
} WGPUComputePipelineDescriptor;

typedef struct WGPUCommandEncoderDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
} WGPUCommandEncoderDescriptor;

typedef struct WGPUCommandBufferDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
} WGPUCommandBufferDescriptor;

typedef struct WGPUColor {
    // Doubles hold every 32-bit integer exactly, so the same struct can clear integer targets as
    // well as float ones.
    double r;
    double g;
    double b;
    double a;
} WGPUColor;

typedef struct WGPUPassTimestampWrites {
    const WGPUChainedStruct* nextInChain;
    // A set of timestamp queries, which needs the TimestampQuery feature. The two indices must
    // differ, and either may be WGPU_QUERY_SET_INDEX_UNDEFINED, though not both.
    WGPUQuerySet querySet;
    uint32_t beginningOfPassWriteIndex;
    uint32_t endOfPassWriteIndex;
} WGPUPassTimestampWrites;

typedef struct WGPURenderPassColorAttachment {
    const WGPUChainedStruct* nextInChain;
    // A null view leaves a hole, so that later attachments keep the index the shader writes to.
    WGPUTextureView view;
    uint32_t depthSlice;
    // Where a multisampled attachment is averaged to at the end of the pass: a single-sample view
    // of the same size and format. Null means no resolve; storeOp applies to the multisampled view
    // and not to this one.
    WGPUTextureView resolveTarget;
    WGPULoadOp loadOp;
    WGPUStoreOp storeOp;
    WGPUColor clearValue;
} WGPURenderPassColorAttachment;

typedef struct WGPURenderPassDepthStencilAttachment {
    const WGPUChainedStruct* nextInChain;
    WGPUTextureView view;
    WGPULoadOp depthLoadOp;
    WGPUStoreOp depthStoreOp;
    float depthClearValue;
    // A read-only aspect can be tested against and sampled in the same pass. Its load and store
    // operations must then be Undefined, since nothing is loaded anew or written.
    WGPUBool depthReadOnly;
    WGPULoadOp stencilLoadOp;
    WGPUStoreOp stencilStoreOp;
    uint32_t stencilClearValue;
    WGPUBool stencilReadOnly;
} WGPURenderPassDepthStencilAttachment;

typedef struct WGPURenderPassDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    size_t colorAttachmentCount;
    const WGPURenderPassColorAttachment* colorAttachments;
    const WGPURenderPassDepthStencilAttachment* depthStencilAttachment;
    // Has to be set here when the pass begins for occlusion queries to be used in it; null means
    // there are none.
    WGPUQuerySet occlusionQuerySet;
    const WGPUPassTimestampWrites* timestampWrites;
} WGPURenderPassDescriptor;

typedef struct WGPUComputePassDescriptor {
    const WGPUChainedStruct* nextInChain;
    WGPUStringView label;
    const WGPUPassTimestampWrites* timestampWrites;
} WGPUComputePassDescriptor;

typedef struct WGPUTexelCopyBufferLayout {
    uint64_t offset;
    // In a texture copy this is a multiple of 256. With 512 bytes per row and 100 rows per image,
    // layer 2 starts at offset + 2 * 512 * 100, which is 102400 bytes further on.
    uint32_t bytesPerRow;
    uint32_t rowsPerImage;
} WGPUTexelCopyBufferLayout;

typedef struct WGPUTexelCopyBufferInfo {
    // The layout comes before the buffer here, while the texture struct starts with its handle, so
    // positional initialisers cannot be carried from one to the other.
    WGPUTexelCopyBufferLayout layout;
    WGPUBuffer buffer;
} WGPUTexelCopyBufferInfo;

typedef struct WGPUTexelCopyTextureInfo {
    WGPUTexture texture;
    uint32_t mipLevel;
    WGPUOrigin3D origin;
    WGPUTextureAspect aspect;
} WGPUTexelCopyTextureInfo;

// ---- Functions ----------------------------------------------------------------------

WGPUInstance wgpuCreateInstance(const WGPUInstanceDescriptor* descriptor);

WGPUSurface wgpuInstanceCreateSurface(WGPUInstance instance, const WGPUSurfaceDescriptor* descriptor);
// Runs the callbacks that are due and were registered with AllowProcessEvents or AllowSpontaneous.
// A WaitAnyOnly callback does not run here, however often this is called.
void wgpuInstanceProcessEvents(WGPUInstance instance);
WGPUFuture wgpuInstanceRequestAdapter(WGPUInstance instance, const WGPURequestAdapterOptions* options,
                                      WGPURequestAdapterCallbackInfo callbackInfo);
// A timeout of zero polls and returns at once. A longer one needs timedWaitAnyEnable on the
// instance. Callbacks of completed futures run inside this call, so the caller must not hold a
// lock that they take.
WGPUWaitStatus wgpuInstanceWaitAny(WGPUInstance instance, size_t futureCount, WGPUFutureWaitInfo* futures,
                                   uint64_t timeoutNS);
void wgpuInstanceAddRef(WGPUInstance instance);
void wgpuInstanceRelease(WGPUInstance instance);

void wgpuAdapterGetFeatures(WGPUAdapter adapter, WGPUSupportedFeatures* features);
WGPUStatus wgpuAdapterGetInfo(WGPUAdapter adapter, WGPUAdapterInfo* info);
WGPUStatus wgpuAdapterGetLimits(WGPUAdapter adapter, WGPULimits* limits);
WGPUBool wgpuAdapterHasFeature(WGPUAdapter adapter, WGPUFeatureName feature);
WGPUFuture wgpuAdapterRequestDevice(WGPUAdapter adapter, const WGPUDeviceDescriptor* descriptor,
                                    WGPURequestDeviceCallbackInfo callbackInfo);
void wgpuAdapterAddRef(WGPUAdapter adapter);
void wgpuAdapterRelease(WGPUAdapter adapter);

// The three FreeMembers functions take the struct by value, so the caller's copy keeps its old
// pointers. They dangle afterwards and must not be read or freed again.
void wgpuAdapterInfoFreeMembers(WGPUAdapterInfo adapterInfo);
void wgpuSupportedFeaturesFreeMembers(WGPUSupportedFeatures supportedFeatures);
void wgpuSurfaceCapabilitiesFreeMembers(WGPUSurfaceCapabilities surfaceCapabilities);

// If the descriptor is invalid, the Create functions still return a handle, to an error object.
// The error itself goes to the error scope or the uncaptured-error callback, so a handle that is
// not null proves nothing.
WGPUBindGroup wgpuDeviceCreateBindGroup(WGPUDevice device, const WGPUBindGroupDescriptor* descriptor);
WGPUBindGroupLayout wgpuDeviceCreateBindGroupLayout(WGPUDevice device,
                                                    const WGPUBindGroupLayoutDescriptor* descriptor);
WGPUBuffer wgpuDeviceCreateBuffer(WGPUDevice device, const WGPUBufferDescriptor* descriptor);
WGPUCommandEncoder wgpuDeviceCreateCommandEncoder(WGPUDevice device,
                                                  const WGPUCommandEncoderDescriptor* descriptor);
WGPUComputePipeline wgpuDeviceCreateComputePipeline(WGPUDevice device,
                                                    const WGPUComputePipelineDescriptor* descriptor);
WGPUPipelineLayout wgpuDeviceCreatePipelineLayout(WGPUDevice device,
                                                  const WGPUPipelineLayoutDescriptor* descriptor);
// The pipeline comes back from the call itself, so the caller may wait while shaders are compiled.
// Create pipelines ahead of use rather than in the middle of a frame.
WGPURenderPipeline wgpuDeviceCreateRenderPipeline(WGPUDevice device,
                                                  const WGPURenderPipelineDescriptor* descriptor);
WGPUSampler wgpuDeviceCreateSampler(WGPUDevice device, const WGPUSamplerDescriptor* descriptor);
WGPUShaderModule wgpuDeviceCreateShaderModule(WGPUDevice device, const WGPUShaderModuleDescriptor* descriptor);
WGPUTexture wgpuDeviceCreateTexture(WGPUDevice device, const WGPUTextureDescriptor* descriptor);
// Loses the device on purpose and frees its resources, but keeps the caller's reference;
// wgpuDeviceRelease is still due.
void wgpuDeviceDestroy(WGPUDevice device);
// Dawn's own: loses the device with this reason and these words, as a driver reset would.
void wgpuDeviceForceLoss(WGPUDevice device, WGPUDeviceLostReason type, WGPUStringView message);
void wgpuDeviceGetFeatures(WGPUDevice device, WGPUSupportedFeatures* features);
WGPUStatus wgpuDeviceGetLimits(WGPUDevice device, WGPULimits* limits);
// Dawn's own: runs the device's deferred work (deletions of objects the GPU has finished with).
void wgpuDeviceTick(WGPUDevice device);
WGPUBool wgpuDeviceHasFeature(WGPUDevice device, WGPUFeatureName feature);
// Scopes form a stack. After pushing Validation and then OutOfMemory, the first pop answers for
// OutOfMemory. A scope keeps the first error that matches its filter, and other errors pass to the
// scope outside it, so each push needs its pop.
WGPUFuture wgpuDevicePopErrorScope(WGPUDevice device, WGPUPopErrorScopeCallbackInfo callbackInfo);
void wgpuDevicePushErrorScope(WGPUDevice device, WGPUErrorFilter filter);
void wgpuDeviceSetLoggingCallback(WGPUDevice device, WGPULoggingCallbackInfo callbackInfo);
void wgpuDeviceAddRef(WGPUDevice device);
void wgpuDeviceRelease(WGPUDevice device);

// Must come before the first wgpuSurfaceGetCurrentTexture. Configuring again replaces the earlier
// settings and invalidates a texture that has not been presented.
void wgpuSurfaceConfigure(WGPUSurface surface, const WGPUSurfaceConfiguration* config);
WGPUStatus wgpuSurfaceGetCapabilities(WGPUSurface surface, WGPUAdapter adapter,
                                      WGPUSurfaceCapabilities* capabilities);
void wgpuSurfaceGetCurrentTexture(WGPUSurface surface, WGPUSurfaceTexture* surfaceTexture);
// Shows the current texture, so the work that draws to it has to be submitted first. The next
// frame fetches a new texture, since this one can no longer be used.
void wgpuSurfacePresent(WGPUSurface surface);
void wgpuSurfaceUnconfigure(WGPUSurface surface);
void wgpuSurfaceAddRef(WGPUSurface surface);
void wgpuSurfaceRelease(WGPUSurface surface);

// Frees the memory without waiting for the last reference, and ends a pending map request with
// Aborted. The handle still has to be released.
void wgpuBufferDestroy(WGPUBuffer buffer);
// Works for buffers mapped for reading as well as writing. The next function returns null for a
// read mapping, so reading back has to go through this one.
const void* wgpuBufferGetConstMappedRange(WGPUBuffer buffer, size_t offset, size_t size);
void* wgpuBufferGetMappedRange(WGPUBuffer buffer, size_t offset, size_t size);
uint64_t wgpuBufferGetSize(WGPUBuffer buffer);
// Offset must be a multiple of 8 and size a multiple of 4. From this call until wgpuBufferUnmap
// the buffer must not be used in submitted work.
WGPUFuture wgpuBufferMapAsync(WGPUBuffer buffer, WGPUMapMode mode, size_t offset, size_t size,
                              WGPUBufferMapCallbackInfo callbackInfo);
// Ends the access: pointers from the mapped-range functions are invalid from here on, and the GPU
// may use the buffer again.
void wgpuBufferUnmap(WGPUBuffer buffer);
void wgpuBufferAddRef(WGPUBuffer buffer);
void wgpuBufferRelease(WGPUBuffer buffer);

// A null descriptor gives a view of the whole texture in its own format. The view is a separate
// object with its own reference to release.
WGPUTextureView wgpuTextureCreateView(WGPUTexture texture, const WGPUTextureViewDescriptor* descriptor);
void wgpuTextureDestroy(WGPUTexture texture);
WGPUTextureFormat wgpuTextureGetFormat(WGPUTexture texture);
uint32_t wgpuTextureGetHeight(WGPUTexture texture);
uint32_t wgpuTextureGetWidth(WGPUTexture texture);
void wgpuTextureAddRef(WGPUTexture texture);
void wgpuTextureRelease(WGPUTexture texture);
void wgpuTextureViewAddRef(WGPUTextureView textureView);
void wgpuTextureViewRelease(WGPUTextureView textureView);

void wgpuSamplerAddRef(WGPUSampler sampler);
// Dropping a reference is not the same as destroying. Objects that use another one, as a bind
// group does its sampler, hold references of their own, so a caller may release its handle once
// the bind group exists.
void wgpuSamplerRelease(WGPUSampler sampler);
void wgpuShaderModuleAddRef(WGPUShaderModule shaderModule);
void wgpuShaderModuleRelease(WGPUShaderModule shaderModule);
void wgpuBindGroupAddRef(WGPUBindGroup bindGroup);
void wgpuBindGroupRelease(WGPUBindGroup bindGroup);
void wgpuBindGroupLayoutAddRef(WGPUBindGroupLayout bindGroupLayout);
void wgpuBindGroupLayoutRelease(WGPUBindGroupLayout bindGroupLayout);
void wgpuPipelineLayoutAddRef(WGPUPipelineLayout pipelineLayout);
void wgpuPipelineLayoutRelease(WGPUPipelineLayout pipelineLayout);

// Returns a new reference that the caller releases.
WGPUBindGroupLayout wgpuRenderPipelineGetBindGroupLayout(WGPURenderPipeline renderPipeline, uint32_t groupIndex);
void wgpuRenderPipelineAddRef(WGPURenderPipeline renderPipeline);
void wgpuRenderPipelineRelease(WGPURenderPipeline renderPipeline);
WGPUBindGroupLayout wgpuComputePipelineGetBindGroupLayout(WGPUComputePipeline computePipeline,
                                                          uint32_t groupIndex);
void wgpuComputePipelineAddRef(WGPUComputePipeline computePipeline);
void wgpuComputePipelineRelease(WGPUComputePipeline computePipeline);

// While a pass is open the command encoder itself is locked: copies and further passes have to
// wait until the pass has ended.
WGPUComputePassEncoder wgpuCommandEncoderBeginComputePass(WGPUCommandEncoder commandEncoder,
                                                          const WGPUComputePassDescriptor* descriptor);
WGPURenderPassEncoder wgpuCommandEncoderBeginRenderPass(WGPUCommandEncoder commandEncoder,
                                                        const WGPURenderPassDescriptor* descriptor);
// Offset and size must be multiples of 4, and the range is filled with zeros. The buffer needs the
// CopyDst usage.
void wgpuCommandEncoderClearBuffer(WGPUCommandEncoder commandEncoder, WGPUBuffer buffer, uint64_t offset,
                                   uint64_t size);
// Offsets and size are multiples of 4 here too, and source and destination must be different
// buffers, so moving data within one buffer takes a temporary one.
void wgpuCommandEncoderCopyBufferToBuffer(WGPUCommandEncoder commandEncoder, WGPUBuffer source,
                                          uint64_t sourceOffset, WGPUBuffer destination,
                                          uint64_t destinationOffset, uint64_t size);
void wgpuCommandEncoderCopyBufferToTexture(WGPUCommandEncoder commandEncoder, const WGPUTexelCopyBufferInfo* source,
                                           const WGPUTexelCopyTextureInfo* destination,
                                           const WGPUExtent3D* copySize);
// The copy is just recorded here. The data can be read after submission, once the destination
// buffer has been mapped.
void wgpuCommandEncoderCopyTextureToBuffer(WGPUCommandEncoder commandEncoder, const WGPUTexelCopyTextureInfo* source,
                                           const WGPUTexelCopyBufferInfo* destination,
                                           const WGPUExtent3D* copySize);
void wgpuCommandEncoderCopyTextureToTexture(WGPUCommandEncoder commandEncoder,
                                            const WGPUTexelCopyTextureInfo* source,
                                            const WGPUTexelCopyTextureInfo* destination,
                                            const WGPUExtent3D* copySize);
// Ends the recording: the encoder takes no more commands, though its reference is still to be
// released. Errors made while recording are reported here rather than at the faulty call.
WGPUCommandBuffer wgpuCommandEncoderFinish(WGPUCommandEncoder commandEncoder,
                                           const WGPUCommandBufferDescriptor* descriptor);
void wgpuCommandEncoderInsertDebugMarker(WGPUCommandEncoder commandEncoder, WGPUStringView markerLabel);
void wgpuCommandEncoderPopDebugGroup(WGPUCommandEncoder commandEncoder);
// Each push needs a pop in the same encoder. Groups opened in a pass have to be closed before that
// pass ends.
void wgpuCommandEncoderPushDebugGroup(WGPUCommandEncoder commandEncoder, WGPUStringView groupLabel);
void wgpuCommandEncoderAddRef(WGPUCommandEncoder commandEncoder);
void wgpuCommandEncoderRelease(WGPUCommandEncoder commandEncoder);
void wgpuCommandBufferAddRef(WGPUCommandBuffer commandBuffer);
void wgpuCommandBufferRelease(WGPUCommandBuffer commandBuffer);

void wgpuRenderPassEncoderDraw(WGPURenderPassEncoder renderPassEncoder, uint32_t vertexCount,
                               uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance);
// The signed baseVertex is added to each index that is read: index 3 with a base of 100 fetches
// vertex 103. Several meshes can thus share a vertex buffer and keep indices that start at 0.
void wgpuRenderPassEncoderDrawIndexed(WGPURenderPassEncoder renderPassEncoder, uint32_t indexCount,
                                      uint32_t instanceCount, uint32_t firstIndex, int32_t baseVertex,
                                      uint32_t firstInstance);
// Has to be called before the command encoder can go on or be finished. Releasing the pass does
// not end it.
void wgpuRenderPassEncoderEnd(WGPURenderPassEncoder renderPassEncoder);
void wgpuRenderPassEncoderInsertDebugMarker(WGPURenderPassEncoder renderPassEncoder, WGPUStringView markerLabel);
void wgpuRenderPassEncoderPopDebugGroup(WGPURenderPassEncoder renderPassEncoder);
void wgpuRenderPassEncoderPushDebugGroup(WGPURenderPassEncoder renderPassEncoder, WGPUStringView groupLabel);
// The offsets stand in the order of the binding numbers of the group's dynamic buffers, one for
// each. They must respect the alignment limits in WGPULimits.
void wgpuRenderPassEncoderSetBindGroup(WGPURenderPassEncoder renderPassEncoder, uint32_t groupIndex,
                                       WGPUBindGroup group, size_t dynamicOffsetCount,
                                       const uint32_t* dynamicOffsets);
void wgpuRenderPassEncoderSetBlendConstant(WGPURenderPassEncoder renderPassEncoder, const WGPUColor* color);
// Writes small data straight into the pass without a buffer. Offset and size are multiples of 4
// and must stay within the immediateSize of the pipeline layout.
void wgpuRenderPassEncoderSetImmediateData(WGPURenderPassEncoder renderPassEncoder, uint32_t offset,
                                           const void* data, size_t size);
void wgpuRenderPassEncoderSetIndexBuffer(WGPURenderPassEncoder renderPassEncoder, WGPUBuffer buffer,
                                         WGPUIndexFormat format, uint64_t offset, uint64_t size);
void wgpuRenderPassEncoderSetPipeline(WGPURenderPassEncoder renderPassEncoder, WGPURenderPipeline pipeline);
// The rectangle has to lie inside the attachments, so clamp it beforehand. With a target 800 wide
// and x = 700, the width can be at most 100. At the start of a pass it covers the whole target.
void wgpuRenderPassEncoderSetScissorRect(WGPURenderPassEncoder renderPassEncoder, uint32_t x, uint32_t y,
                                         uint32_t width, uint32_t height);
// The value that the stencil test compares with and that Replace writes. Each pass starts with 0.
void wgpuRenderPassEncoderSetStencilReference(WGPURenderPassEncoder renderPassEncoder, uint32_t reference);
void wgpuRenderPassEncoderSetVertexBuffer(WGPURenderPassEncoder renderPassEncoder, uint32_t slot,
                                          WGPUBuffer buffer, uint64_t offset, uint64_t size);
// Depth bounds lie between 0 and 1, with minDepth not above maxDepth. Like the scissor, the
// viewport starts out as the whole target in each pass and does not carry over from the last one.
void wgpuRenderPassEncoderSetViewport(WGPURenderPassEncoder renderPassEncoder, float x, float y, float width,
                                      float height, float minDepth, float maxDepth);
void wgpuRenderPassEncoderAddRef(WGPURenderPassEncoder renderPassEncoder);
void wgpuRenderPassEncoderRelease(WGPURenderPassEncoder renderPassEncoder);

// Counts are workgroups, not items. For 1000 items and a workgroup size of 64 that is (1000 + 63)
// / 64 = 16 groups, or 1024 invocations, so the shader has to skip the last 24. Each count is
// bounded by maxComputeWorkgroupsPerDimension, and a zero runs nothing.
void wgpuComputePassEncoderDispatchWorkgroups(WGPUComputePassEncoder computePassEncoder,
                                              uint32_t workgroupCountX, uint32_t workgroupCountY,
                                              uint32_t workgroupCountZ);
// As with a render pass, this hands control back to the command encoder, and has to come before
// wgpuCommandEncoderFinish.
void wgpuComputePassEncoderEnd(WGPUComputePassEncoder computePassEncoder);
void wgpuComputePassEncoderSetBindGroup(WGPUComputePassEncoder computePassEncoder, uint32_t groupIndex,
                                        WGPUBindGroup group, size_t dynamicOffsetCount,
                                        const uint32_t* dynamicOffsets);
// Has to be set before the first dispatch, and stays in force for later dispatches in this pass
// until another pipeline is set.
void wgpuComputePassEncoderSetPipeline(WGPUComputePassEncoder computePassEncoder,
                                       WGPUComputePipeline pipeline);
void wgpuComputePassEncoderAddRef(WGPUComputePassEncoder computePassEncoder);
void wgpuComputePassEncoderRelease(WGPUComputePassEncoder computePassEncoder);

#ifdef __cplusplus
}  // extern "C"
#endif
