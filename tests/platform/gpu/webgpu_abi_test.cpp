// Our WebGPU declarations against the library we link: struct layouts against the
// library's debug information (read at test time, so a different library is caught),
// enum values against the library's own tables and against the enum names that Dawn
// prints in its validation messages, and every declared function against the exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gpu/webgpu.h"
#include "platform/gpu/webgpu_names.h"
#include "tests/support/gpu_test_device.h"
#include "tests/support/run_program.h"

namespace {

// ---- Our layouts ----------------------------------------------------------------------

struct Field {
    // Member name as spelled in C, compared with the name in the debug information.
    std::string name;
    size_t offset;
};
// Shape of one struct, filled from our header by LAYOUT and from the library by library_layouts,
// so that both sides can be compared field by field. Fields stay in declaration order.
struct Layout {
    size_t size = 0;
    std::vector<Field> fields;
};

// Kept as a separate macro so that the call to ABI_FOR_EACH_AGAIN isn't complete until a later
// scan. The preprocessor won't expand a macro inside its own expansion, and this delay is what
// lets the helper come round again.
#define ABI_PARENS ()
// Each level rescans its argument four times through the level below, which gives more than 64
// scans in all. One scan handles about one field, and the longest list here, WGPULimits, has 33. A
// list that outgrew the scans would leave an unexpanded ABI_FOR_EACH_AGAIN behind and fail to
// compile.
#define ABI_EXPAND(...) ABI_EXPAND3(ABI_EXPAND3(ABI_EXPAND3(ABI_EXPAND3(__VA_ARGS__))))
#define ABI_EXPAND3(...) ABI_EXPAND2(ABI_EXPAND2(ABI_EXPAND2(ABI_EXPAND2(__VA_ARGS__))))
#define ABI_EXPAND2(...) ABI_EXPAND1(ABI_EXPAND1(ABI_EXPAND1(ABI_EXPAND1(__VA_ARGS__))))
#define ABI_EXPAND1(...) __VA_ARGS__
#define ABI_FOR_EACH(S, ...) __VA_OPT__(ABI_EXPAND(ABI_FOR_EACH_HELPER(S, __VA_ARGS__)))
// Emits one Field and, while names remain, a postponed call for the rest. The comma after the last
// Field is allowed in a braced list.
#define ABI_FOR_EACH_HELPER(S, m, ...) Field{#m, offsetof(S, m)}, __VA_OPT__(ABI_FOR_EACH_AGAIN ABI_PARENS(S, __VA_ARGS__))
#define ABI_FOR_EACH_AGAIN() ABI_FOR_EACH_HELPER
// LAYOUT(WGPUFuture, id) becomes {"WGPUFuture", Layout{sizeof(WGPUFuture), {Field{"id",
// offsetof(WGPUFuture, id)},}}}, a key and value for the map below. A misspelled member fails to
// compile in offsetof.
#define LAYOUT(S, ...) {#S, Layout{sizeof(S), {ABI_FOR_EACH(S, __VA_ARGS__)}}}

// Built on the first call and shared afterwards. Each list must name all members in the library's
// order, because the struct test compares the number of fields and then the fields by index. A
// struct newly declared in the header needs a line here or in kCheckedByUse.
const std::map<std::string, Layout>& our_layouts() {
    static const std::map<std::string, Layout> layouts = {
        LAYOUT(WGPUStringView, data, length),
        LAYOUT(WGPUChainedStruct, next, sType),
        LAYOUT(WGPUBufferMapCallbackInfo, nextInChain, mode, callback, userdata1, userdata2),
        LAYOUT(WGPUDeviceLostCallbackInfo, nextInChain, mode, callback, userdata1, userdata2),
        LAYOUT(WGPUPopErrorScopeCallbackInfo, nextInChain, mode, callback, userdata1, userdata2),
        LAYOUT(WGPUQueueWorkDoneCallbackInfo, nextInChain, mode, callback, userdata1, userdata2),
        LAYOUT(WGPURequestAdapterCallbackInfo, nextInChain, mode, callback, userdata1, userdata2),
        LAYOUT(WGPURequestDeviceCallbackInfo, nextInChain, mode, callback, userdata1, userdata2),
        LAYOUT(WGPUUncapturedErrorCallbackInfo, nextInChain, callback, userdata1, userdata2),
        LAYOUT(WGPUFuture, id),
        LAYOUT(WGPUFutureWaitInfo, future, completed),
        LAYOUT(WGPUInstanceCapabilities, nextInChain, timedWaitAnyEnable, timedWaitAnyMaxCount),
        LAYOUT(WGPUInstanceDescriptor, nextInChain, capabilities),
        LAYOUT(WGPURequestAdapterOptions, nextInChain, featureLevel, powerPreference, forceFallbackAdapter,
               backendType, compatibleSurface),
        LAYOUT(WGPUAdapterInfo, nextInChain, vendor, architecture, device, description, backendType, adapterType,
               vendorID, deviceID, subgroupMinSize, subgroupMaxSize),
        LAYOUT(WGPULimits, nextInChain, maxTextureDimension1D, maxTextureDimension2D, maxTextureDimension3D,
               maxTextureArrayLayers, maxBindGroups, maxBindGroupsPlusVertexBuffers, maxBindingsPerBindGroup,
               maxDynamicUniformBuffersPerPipelineLayout, maxDynamicStorageBuffersPerPipelineLayout,
               maxSampledTexturesPerShaderStage, maxSamplersPerShaderStage, maxStorageBuffersPerShaderStage,
               maxStorageTexturesPerShaderStage, maxUniformBuffersPerShaderStage, maxUniformBufferBindingSize,
               maxStorageBufferBindingSize, minUniformBufferOffsetAlignment, minStorageBufferOffsetAlignment,
               maxVertexBuffers, maxBufferSize, maxVertexAttributes, maxVertexBufferArrayStride,
               maxInterStageShaderVariables, maxColorAttachments, maxColorAttachmentBytesPerSample,
               maxComputeWorkgroupStorageSize, maxComputeInvocationsPerWorkgroup, maxComputeWorkgroupSizeX,
               maxComputeWorkgroupSizeY, maxComputeWorkgroupSizeZ, maxComputeWorkgroupsPerDimension,
               maxImmediateSize),
        LAYOUT(WGPUSupportedFeatures, featureCount, features),
        LAYOUT(WGPUQueueDescriptor, nextInChain, label),
        LAYOUT(WGPUDeviceDescriptor, nextInChain, label, requiredFeatureCount, requiredFeatures, requiredLimits,
               defaultQueue, deviceLostCallbackInfo, uncapturedErrorCallbackInfo),
        LAYOUT(WGPUSurfaceDescriptor, nextInChain, label),
        LAYOUT(WGPUSurfaceCapabilities, nextInChain, usages, formatCount, formats, presentModeCount, presentModes,
               alphaModeCount, alphaModes),
        LAYOUT(WGPUSurfaceConfiguration, nextInChain, device, format, usage, width, height, viewFormatCount,
               viewFormats, alphaMode, presentMode),
        LAYOUT(WGPUSurfaceTexture, nextInChain, texture, status),
        LAYOUT(WGPUBufferDescriptor, nextInChain, label, usage, size, mappedAtCreation),
        LAYOUT(WGPUExtent3D, width, height, depthOrArrayLayers),
        LAYOUT(WGPUOrigin3D, x, y, z),
        LAYOUT(WGPUTextureDescriptor, nextInChain, label, usage, dimension, size, format, mipLevelCount,
               sampleCount, viewFormatCount, viewFormats),
        LAYOUT(WGPUTextureViewDescriptor, nextInChain, label, format, dimension, baseMipLevel, mipLevelCount,
               baseArrayLayer, arrayLayerCount, aspect, usage),
        LAYOUT(WGPUSamplerDescriptor, nextInChain, label, addressModeU, addressModeV, addressModeW, magFilter,
               minFilter, mipmapFilter, lodMinClamp, lodMaxClamp, compare, maxAnisotropy),
        LAYOUT(WGPUShaderModuleDescriptor, nextInChain, label),
        LAYOUT(WGPUBufferBindingLayout, nextInChain, type, hasDynamicOffset, minBindingSize),
        LAYOUT(WGPUSamplerBindingLayout, nextInChain, type),
        LAYOUT(WGPUTextureBindingLayout, nextInChain, sampleType, viewDimension, multisampled),
        LAYOUT(WGPUStorageTextureBindingLayout, nextInChain, access, format, viewDimension),
        LAYOUT(WGPUBindGroupLayoutEntry, nextInChain, binding, visibility, bindingArraySize, buffer, sampler,
               texture, storageTexture),
        LAYOUT(WGPUBindGroupLayoutDescriptor, nextInChain, label, entryCount, entries),
        LAYOUT(WGPUBindGroupEntry, nextInChain, binding, buffer, offset, size, sampler, textureView),
        LAYOUT(WGPUBindGroupDescriptor, nextInChain, label, layout, entryCount, entries),
        LAYOUT(WGPUPipelineLayoutDescriptor, nextInChain, label, bindGroupLayoutCount, bindGroupLayouts,
               immediateSize),
        LAYOUT(WGPUConstantEntry, nextInChain, key, value),
        LAYOUT(WGPUVertexAttribute, nextInChain, format, offset, shaderLocation),
        LAYOUT(WGPUVertexBufferLayout, nextInChain, stepMode, arrayStride, attributeCount, attributes),
        LAYOUT(WGPUVertexState, nextInChain, module, entryPoint, constantCount, constants, bufferCount, buffers),
        LAYOUT(WGPUPrimitiveState, nextInChain, topology, stripIndexFormat, frontFace, cullMode, unclippedDepth),
        LAYOUT(WGPUStencilFaceState, compare, failOp, depthFailOp, passOp),
        LAYOUT(WGPUDepthStencilState, nextInChain, format, depthWriteEnabled, depthCompare, stencilFront,
               stencilBack, stencilReadMask, stencilWriteMask, depthBias, depthBiasSlopeScale, depthBiasClamp),
        LAYOUT(WGPUMultisampleState, nextInChain, count, mask, alphaToCoverageEnabled),
        LAYOUT(WGPUBlendComponent, operation, srcFactor, dstFactor),
        LAYOUT(WGPUBlendState, color, alpha),
        LAYOUT(WGPUColorTargetState, nextInChain, format, blend, writeMask),
        LAYOUT(WGPUFragmentState, nextInChain, module, entryPoint, constantCount, constants, targetCount, targets),
        LAYOUT(WGPURenderPipelineDescriptor, nextInChain, label, layout, vertex, primitive, depthStencil,
               multisample, fragment),
        LAYOUT(WGPUComputeState, nextInChain, module, entryPoint, constantCount, constants),
        LAYOUT(WGPUComputePipelineDescriptor, nextInChain, label, layout, compute),
        LAYOUT(WGPUCommandEncoderDescriptor, nextInChain, label),
        LAYOUT(WGPUCommandBufferDescriptor, nextInChain, label),
        LAYOUT(WGPUColor, r, g, b, a),
        LAYOUT(WGPUPassTimestampWrites, nextInChain, querySet, beginningOfPassWriteIndex, endOfPassWriteIndex),
        LAYOUT(WGPURenderPassColorAttachment, nextInChain, view, depthSlice, resolveTarget, loadOp, storeOp,
               clearValue),
        LAYOUT(WGPURenderPassDepthStencilAttachment, nextInChain, view, depthLoadOp, depthStoreOp,
               depthClearValue, depthReadOnly, stencilLoadOp, stencilStoreOp, stencilClearValue, stencilReadOnly),
        LAYOUT(WGPURenderPassDescriptor, nextInChain, label, colorAttachmentCount, colorAttachments,
               depthStencilAttachment, occlusionQuerySet, timestampWrites),
        LAYOUT(WGPUComputePassDescriptor, nextInChain, label, timestampWrites),
        LAYOUT(WGPUTexelCopyBufferLayout, offset, bytesPerRow, rowsPerImage),
        LAYOUT(WGPUTexelCopyBufferInfo, layout, buffer),
        LAYOUT(WGPUTexelCopyTextureInfo, texture, mipLevel, origin, aspect),
    };
    return layouts;
}

// Chained and callback structs that the library's wrapper never names, so its debug
// information has no layout for them. The device and window tests use each one: a
// wrong layout there fails to compile a shader, to make a surface, to apply a toggle
// or to hear the instance's messages.
const std::set<std::string> kCheckedByUse = {"WGPUShaderSourceWGSL",        "WGPUSurfaceSourceXlibWindow",
                                             "WGPUDawnTogglesDescriptor",   "WGPULoggingCallbackInfo",
                                             "WGPUCompatibilityModeLimits", "WGPUDawnCacheDeviceDescriptor",
                                             "WGPUDawnInstanceDescriptor"};

// ---- The library's layouts, from readelf's dump of its DWARF ---------------------------

std::string library_path() {
    Dl_info info{};
    // dladdr maps the address of a library function back to the file it was loaded from, so the
    // test examines the library this process really uses. An empty result means the lookup failed,
    // and the caller asserts on it.
    if (dladdr(reinterpret_cast<void*>(&wgpuCreateInstance), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    // The end set also holds the carriage return, so lines with Windows endings lose it.
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// One debugging entry: its nesting level, tag and attributes (names without the
// "(indirect string ...)" prefix).
struct Die {
    // Depth printed by readelf: the members of a struct at level 1 stand at level 2.
    int level = 0;
    std::string tag;
    std::map<std::string, std::string> attributes;
};

// Turns the dump into a flat list in printed order. Nesting survives only as the level number,
// which library_layouts uses to find where a struct's children end. An attribute line belongs to
// the entry most recently begun.
std::vector<Die> parse_dies(const std::string& dump) {
    std::vector<Die> dies;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        std::string text = trim(line);
        // An entry starts with a line such as "<1><2d>: Abbrev Number: 5 (DW_TAG_structure_type)".
        // The first number is the level and the second is an offset that isn't needed here.
        if (text.size() > 3 && text[0] == '<' && text.find("Abbrev Number:") != std::string::npos) {
            Die die;
            // atoi starts after the '<' and stops at the '>', so "<1><2d>" gives 1.
            die.level = std::atoi(text.c_str() + 1);
            // The tag is in the last pair of parentheses. Lines that close a list of children have
            // none, and they are kept as entries with an empty tag, which match neither of the
            // tags looked for later.
            size_t open = text.rfind('(');
            size_t close = text.rfind(')');
            if (open != std::string::npos && close != std::string::npos && close > open)
                die.tag = text.substr(open + 1, close - open - 1);
            dies.push_back(die);
            continue;
        }
        size_t at = text.find("DW_AT_");
        // An attribute line starts with its offset in angle brackets. Lines of any other form, and
        // attributes before the first entry, have no entry to join.
        if (at == std::string::npos || dies.empty() || text[0] != '<') continue;
        // Searching from the attribute name passes over anything earlier in the line and finds the
        // colon that ends the name, not one inside the value.
        size_t colon = text.find(':', at);
        if (colon == std::string::npos) continue;
        std::string name = trim(text.substr(at, colon - at));
        std::string value = trim(text.substr(colon + 1));
        // A string held in a separate section is printed as "(indirect string, offset: 0x12):
        // cimport.struct_WGPUFuture". Cutting after "): " leaves just the name, so both ways of
        // storing a string give the same value.
        if (value.rfind("(indirect string", 0) == 0) {
            size_t split = value.find("): ");
            value = split == std::string::npos ? std::string() : value.substr(split + 3);
        }
        dies.back().attributes[name] = value;
    }
    return dies;
}

// Collects the size and members of each WGPU struct in the dump, keyed by the name our header
// uses: "cimport.struct_WGPUFuture" is stored as "WGPUFuture". If a name occurs more than once,
// the last entry wins.
std::map<std::string, Layout> library_layouts(const std::string& dump) {
    const std::string prefix = "cimport.struct_";
    std::vector<Die> dies = parse_dies(dump);
    std::map<std::string, Layout> layouts;
    for (size_t i = 0; i < dies.size(); ++i) {
        const Die& die = dies[i];
        auto name = die.attributes.find("DW_AT_name");
        if (die.tag != "DW_TAG_structure_type" || name == die.attributes.end() ||
            name->second.rfind(prefix + "WGPU", 0) != 0)
            continue;
        std::string struct_name = name->second.substr(prefix.size());
        // Names ending in Impl are the opaque types behind handles such as WGPUDevice. They have
        // no layout to compare.
        if (struct_name.size() > 4 && struct_name.compare(struct_name.size() - 4, 4, "Impl") == 0) continue;
        Layout layout;
        // An entry without a byte size, such as a bare declaration, gets size 0. stoul reads
        // decimal here and throws if the text doesn't begin with a number.
        layout.size = std::stoul(die.attributes.count("DW_AT_byte_size") ? die.attributes.at("DW_AT_byte_size") : "0");
        // Children follow their parent directly and have a higher level. The first entry back at
        // the struct's own level or above it ends the walk.
        for (size_t j = i + 1; j < dies.size() && dies[j].level > die.level; ++j) {
            // Only direct members count. For a struct at level 1 that means level 2; a member at
            // level 3 belongs to a type nested inside it.
            if (dies[j].level != die.level + 1 || dies[j].tag != "DW_TAG_member") continue;
            const auto& attributes = dies[j].attributes;
            auto location = attributes.find("DW_AT_data_member_location");
            // A member without a location is taken to be at offset 0. A missing name is stored as
            // empty text, so the comparison with our name fails visibly instead of the field being
            // dropped.
            layout.fields.push_back({attributes.count("DW_AT_name") ? attributes.at("DW_AT_name") : "",
                                     location == attributes.end() ? 0 : std::stoul(location->second)});
        }
        layouts[struct_name] = layout;
    }
    return layouts;
}

// ---- Our header, read as text for the names it declares ---------------------------------

std::string read_file(const std::string& path) {
    // A file that can't be opened yields an empty string, not an error. The minimum counts in the
    // enum and function tests catch that case.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The API header and the queue calls kept apart from it.
std::string header_text() {
    // The tests read the source tree as it is when they run, so a declaration added to either
    // header is picked up without editing a list of names.
    return read_file(std::string(TALVOR_SOURCE_DIR) + "/platform/gpu/webgpu.h") +
           read_file(std::string(TALVOR_SOURCE_DIR) + "/platform/gpu/webgpu_queue.h");
}

struct Enumerator {
    std::string type;   // "WGPUTextureFormat"
    std::string name;   // "RGBA8Unorm"
    uint64_t value = 0;
};

// Enumerators of `typedef enum` blocks and of flag constants, without the Force32 guards.
std::vector<Enumerator> header_enumerators(const std::string& header) {
    // Works line by line and relies on the header's layout: one enumerator to a line, each spelled
    // type, underscore, name, " = " and a hexadecimal value. "WGPUTextureFormat_R8Unorm =
    // 0x00000001," gives type WGPUTextureFormat, name R8Unorm and value 1.
    std::vector<Enumerator> out;
    std::istringstream lines(header);
    std::string line, current;
    while (std::getline(lines, line)) {
        std::string text = trim(line);
        if (text.rfind("typedef enum ", 0) == 0) {
            // 13 is the length of "typedef enum "; the type name runs from there to the next
            // space.
            current = text.substr(13, text.find(' ', 13) - 13);
            continue;
        }
        // The closing line ends the block, so later lines aren't taken for its enumerators.
        if (text.rfind("} ", 0) == 0) current.clear();
        std::string type = current;
        // Flag constants stand outside any enum block and carry their type on the line itself.
        // "static const " is also 13 characters long. Once it and the type are cut off, the rest
        // has the same form as an enumerator line.
        if (text.rfind("static const ", 0) == 0) {
            type = text.substr(13, text.find(' ', 13) - 13);
            text = text.substr(text.find(' ', 13) + 1);
        }
        // Requiring the type and an underscore in front rejects comments, braces and constants
        // that don't follow the naming pattern.
        if (type.empty() || text.rfind(type + "_", 0) != 0) continue;
        size_t equals = text.find(" = ");
        if (equals == std::string::npos) continue;
        // Base 16 accepts the 0x prefix and stops at the comma or semicolon after the digits. A
        // value written in decimal would be misread: 10 would come out as 16.
        Enumerator e{type, text.substr(type.size() + 1, equals - type.size() - 1),
                     std::stoull(text.substr(equals + 3), nullptr, 16)};
        if (e.name != "Force32") out.push_back(e);
    }
    return out;
}

std::vector<std::string> header_struct_names(const std::string& header) {
    std::vector<std::string> names;
    const std::string marker = "typedef struct ";
    // Finds struct definitions only. "typedef struct WGPUFuture {" has " {" straight after the
    // name and is kept; a handle such as "typedef struct WGPUDeviceImpl* WGPUDevice;" has other
    // text there and is skipped.
    for (size_t at = header.find(marker); at != std::string::npos; at = header.find(marker, at + 1)) {
        size_t begin = at + marker.size();
        size_t end = header.find_first_of(" {", begin);
        if (header.compare(end, 2, " {") == 0) names.push_back(header.substr(begin, end - begin));
    }
    return names;
}

std::vector<std::string> header_function_names(const std::string& header) {
    std::vector<std::string> names;
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        // Declarations start in the first column. Indented lines are struct members or continued
        // parameter lists, and typedefs include the callback types, none of which are exported
        // functions.
        if (line.empty() || line[0] == ' ' || line[0] == '#' || line.rfind("typedef", 0) == 0) continue;
        size_t at = line.find(" wgpu");
        // The second search covers functions that return a pointer and have the star written
        // against the name.
        if (at == std::string::npos) at = line.find("*wgpu");
        size_t paren = line.find('(');
        // The name must come before the first parenthesis; a "wgpu" after it would be in the
        // parameters.
        if (at == std::string::npos || paren == std::string::npos || paren < at) continue;
        // In "void wgpuBufferRelease(WGPUBuffer buffer);" the space is at 4 and the parenthesis at
        // 22, so 17 characters are taken from position 5: wgpuBufferRelease.
        names.push_back(line.substr(at + 1, paren - at - 1));
    }
    return names;
}

// The enum tables of the package that ships the library: "WGPUName: spelled-name=value, ...".
std::map<std::string, std::map<std::string, uint64_t>> library_enum_tables() {
    std::map<std::string, std::map<std::string, uint64_t>> tables;
    std::istringstream lines(read_file(std::string(TALVOR_SOURCE_DIR) + "/tests/platform/gpu/data/webgpu-enum-values.txt"));
    std::string line;
    // Reduces the table's spelling to the form that normal_name gives for ours: "rgba8-unorm"
    // becomes "rgba8unorm". The cast to unsigned char is needed because tolower is undefined for
    // negative values.
    auto normal = [](std::string name) {
        std::string out;
        for (char c : name)
            if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    while (std::getline(lines, line)) {
        size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        // Two lines for the same enum would add to one table, with later values replacing earlier
        // ones.
        auto& table = tables[line.substr(0, colon)];
        std::istringstream items(line.substr(colon + 2));
        std::string item;
        while (std::getline(items, item, ',')) {
            item = trim(item);
            size_t equals = item.find('=');
            // Values in this file are read as decimal, unlike the header's. Items without an
            // equals sign are passed over.
            if (equals != std::string::npos) table[normal(item.substr(0, equals))] = std::stoull(item.substr(equals + 1));
        }
    }
    return tables;
}

// The header's half of the name match: "BC7RGBAUnormSrgb" becomes "bc7rgbaunormsrgb", which is
// also what "bc7-rgba-unorm-srgb" is reduced to. Both sides must drop the same separators and
// case, or lookups in the tables fail.
std::string normal_name(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// ---- Tests ----------------------------------------------------------------------------------

TEST(WebGpuAbi, EveryDeclaredStructMatchesTheLibrarysDebugInformation) {
    std::string path = library_path();
    ASSERT_FALSE(path.empty()) << "The WebGPU library's path could not be found.";
    auto dump = test_support::run_program({"/usr/bin/readelf", "--debug-dump=info", path});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    std::map<std::string, Layout> library = library_layouts(dump.out);
    // readelf can succeed on a library that has no debug information, so the exit code alone
    // doesn't show that there is anything to compare.
    ASSERT_GT(library.size(), 50u) << "readelf gave no WebGPU structs for " << path;

    for (const std::string& name : header_struct_names(header_text())) {
        SCOPED_TRACE(name);
        if (kCheckedByUse.count(name)) {
            // Should the library ever describe it, it must be checked here instead.
            EXPECT_EQ(library.count(name), 0u) << "the library now describes " << name << "; add its layout";
            continue;
        }
        // our_layouts returns a reference to one map, so this iterator can be compared with the
        // end taken from another call.
        auto ours = our_layouts().find(name);
        ASSERT_NE(ours, our_layouts().end()) << name << " is declared but has no layout check";
        auto theirs = library.find(name);
        ASSERT_NE(theirs, library.end()) << name << " is not in the library's debug information";
        EXPECT_EQ(ours->second.size, theirs->second.size);
        // Has to stop the test on a mismatch, because the loop below indexes the library's fields
        // up to our count.
        ASSERT_EQ(ours->second.fields.size(), theirs->second.fields.size());
        for (size_t i = 0; i < ours->second.fields.size(); ++i) {
            // Comparing names as well as offsets catches two members of equal size that have
            // changed places, which sizes and offsets alone wouldn't show.
            EXPECT_EQ(ours->second.fields[i].name, theirs->second.fields[i].name) << "field " << i;
            EXPECT_EQ(ours->second.fields[i].offset, theirs->second.fields[i].offset)
                << "field " << ours->second.fields[i].name;
        }
    }
}

TEST(WebGpuAbi, EnumValuesMatchTheLibrarysTables) {
    auto tables = library_enum_tables();
    ASSERT_GT(tables.size(), 30u);
    // Enums the tables lack; the device and window tests check their values against
    // what Dawn reports (adapter and status values, present modes, surface statuses).
    const std::set<std::string> checked_at_run_time = {
        "WGPUAdapterType",         "WGPUCompositeAlphaMode",      "WGPULoggingType",
        "WGPUMapAsyncStatus",      "WGPUPopErrorScopeStatus",     "WGPUPowerPreference",
        "WGPUPresentMode",         "WGPUQueueWorkDoneStatus",     "WGPURequestAdapterStatus",
        "WGPURequestDeviceStatus", "WGPUStatus",                  "WGPUSurfaceGetCurrentTextureStatus",
        "WGPUWaitStatus",          "WGPUBufferUsage",             "WGPUMapMode",
        "WGPUShaderStage",         "WGPUTextureUsage",
        // The tables give every write-mask bit as 0; the pixel tests draw through All.
        "WGPUColorWriteMask"};
    // Values the tables lack or give to something else; the device test shows the
    // library taking them (its table gives 0x20000 to a descriptor that the library
    // itself numbers 0x20001).
    const std::set<std::string> table_is_behind = {"WGPUSType_CompatibilityModeLimits"};
    // Counts only values really compared with a table, not those skipped by the two sets above.
    size_t checked = 0;
    for (const Enumerator& e : header_enumerators(header_text())) {
        SCOPED_TRACE(e.type + "_" + e.name);
        // The first set exempts a whole enum by type, the second a single value by its full name.
        // An enum in neither must have a table, so a newly declared one can't go unnoticed.
        if (checked_at_run_time.count(e.type) || table_is_behind.count(e.type + "_" + e.name)) continue;
        auto table = tables.find(e.type);
        ASSERT_NE(table, tables.end()) << e.type << " is neither in the library's tables nor checked at run time";
        auto entry = table->second.find(normal_name(e.name));
        ASSERT_NE(entry, table->second.end()) << "the library has no " << e.name;
        EXPECT_EQ(e.value, entry->second);
        ++checked;
    }
    // Guards against a header that reads as empty or no longer parses, which would make the loop
    // pass without checking anything.
    EXPECT_GT(checked, 300u);
}

// The name tables that log lines use must agree with the enumerators they name.
TEST(WebGpuAbi, LogNamesAreTheEnumeratorNames) {
    const std::map<std::string, const char* (*)(uint32_t)> name_tables = {
        {"WGPUBackendType", platform::gpu::backend_type_name},
        {"WGPUPowerPreference", platform::gpu::power_preference_name},
        {"WGPUFeatureLevel", platform::gpu::feature_level_name},
        {"WGPURequestAdapterStatus", platform::gpu::request_adapter_status_name},
        {"WGPURequestDeviceStatus", platform::gpu::request_device_status_name},
        {"WGPUWaitStatus", platform::gpu::wait_status_name},
        {"WGPUAdapterType", platform::gpu::adapter_type_name},
        {"WGPUStatus", platform::gpu::status_name},
        {"WGPUPresentMode", platform::gpu::present_mode_name},
        {"WGPUMapAsyncStatus", platform::gpu::map_async_status_name},
        {"WGPUSurfaceGetCurrentTextureStatus", platform::gpu::surface_texture_status_name},
        {"WGPUTextureFormat", platform::gpu::texture_format_name},
    };
    std::map<std::string, size_t> counts;
    for (const Enumerator& e : header_enumerators(header_text())) {
        auto table = name_tables.find(e.type);
        if (table == name_tables.end()) continue;
        // e.name is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(table->second(static_cast<uint32_t>(e.value)), e.name) << e.type;
        ++counts[e.type];
    }
    // counts gains a key only when the header yields an enumerator of that type, so equal sizes
    // mean that all twelve name functions were tried at least once.
    EXPECT_EQ(counts.size(), name_tables.size());
    EXPECT_EQ(counts["WGPUTextureFormat"], 96u);
    // A value without a name must give an empty string and not null; EXPECT_STREQ tells the two
    // apart.
    EXPECT_STREQ(platform::gpu::texture_format_name(0x60), "");
    EXPECT_STREQ(platform::gpu::wait_status_name(0), "");
}

TEST(WebGpuAbi, EveryDeclaredFunctionIsExported) {
    std::vector<std::string> names = header_function_names(header_text());
    EXPECT_GT(names.size(), 100u);
    // RTLD_DEFAULT searches the program and the libraries loaded with it. EXPECT lets the loop go
    // on, so one run lists every missing function.
    for (const std::string& name : names) EXPECT_NE(dlsym(RTLD_DEFAULT, name.c_str()), nullptr) << name;
}

// Dawn names enum values in its validation messages; these provoke messages that name
// every texture format and every usage and stage bit we declare.
class WebGpuAbiAtRunTime : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below don't
        // run on a device that failed to start.
        if (!device_.ok()) GTEST_FAIL() << device_.error();
    }
    // GoogleTest builds a new fixture for each test, so each gets its own device and errors can't
    // carry over.
    gfx_test::TestDevice device_{WGPUBackendType_Vulkan};
};

TEST_F(WebGpuAbiAtRunTime, DawnNamesEveryTextureFormatAsWeDo) {
    WGPUTextureDescriptor descriptor{};
    descriptor.usage = WGPUTextureUsage_TextureBinding;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {4, 4, 1};
    // No view formats are listed, so WebGPU allows views of this texture only in R8Unorm itself.
    // That is what makes a request for any other format an error.
    descriptor.format = WGPUTextureFormat_R8Unorm;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    WGPUTexture texture = wgpuDeviceCreateTexture(device_.device(), &descriptor);
    ASSERT_NE(texture, nullptr);
    size_t checked = 0;
    for (const Enumerator& e : header_enumerators(header_text())) {
        // Skips Undefined (0), which means the texture's own format, and R8Unorm (1), which is
        // valid here. Neither would produce a message.
        if (e.type != "WGPUTextureFormat" || e.value <= WGPUTextureFormat_R8Unorm) continue;
        // A view in any other format is refused, and the refusal names the format asked for.
        std::string message = device_.validation_error_of([&] {
            WGPUTextureViewDescriptor view{};
            view.format = static_cast<WGPUTextureFormat>(e.value);
            view.dimension = WGPUTextureViewDimension_2D;
            view.mipLevelCount = 1;
            view.arrayLayerCount = 1;
            view.aspect = WGPUTextureAspect_All;
            WGPUTextureView made = wgpuTextureCreateView(texture, &view);
            // WebGPU can return a handle to an error object for a refused view, and that handle
            // has to be released too.
            if (made) wgpuTextureViewRelease(made);
        });
        std::string name = "TextureFormat::" + e.name;
        // The character after the name must end it. A plain search for RGBA8Unorm would also
        // succeed on RGBA8UnormSrgb and hide a wrong value.
        bool named = message.find(name + ")") != std::string::npos || message.find(name + ",") != std::string::npos ||
                     message.find(name + " ") != std::string::npos || message.find(name + ".") != std::string::npos;
        EXPECT_TRUE(named) << e.name << " (" << e.value << "): " << message;
        ++checked;
    }
    // The header declares 96 formats; without Undefined and R8Unorm, 94 remain.
    EXPECT_EQ(checked, 94u);
    wgpuTextureRelease(texture);
}

// "BufferUsage::(MapRead|MapWrite|...)": every declared bit, in the order of its value.
std::string all_flags_text(const std::string& type) {
    std::string text;
    // A zero value sets no bit, so it is left out of the list. The rest are joined in header
    // order, which has to be the order of their bits for the text to match.
    for (const Enumerator& e : header_enumerators(header_text()))
        if (e.type == "WGPU" + type && e.value != 0) text += (text.empty() ? "" : "|") + e.name;
    return type + "::(" + text + ")";
}

uint64_t all_flags(const std::string& type) {
    // Joins the declared bits into one mask: values 1, 2 and 4 give 7.
    uint64_t bits = 0;
    for (const Enumerator& e : header_enumerators(header_text()))
        if (e.type == "WGPU" + type && e.name != "All") bits |= e.value;
    return bits;
}

// Asks for every declared bit at once in a combination WebGPU refuses, then looks for the full
// list of names in the error. A bit with a wrong value or name changes that list, so the text
// isn't found.
TEST_F(WebGpuAbiAtRunTime, DawnNamesEveryUsageAndStageBitAsWeDo) {
    std::string buffer_message = device_.validation_error_of([&] {
        WGPUBufferDescriptor descriptor{};
        // A mappable buffer may have only a matching copy usage beside the map usage, so all bits
        // together are refused.
        descriptor.usage = all_flags("BufferUsage");
        descriptor.size = 16;
        if (WGPUBuffer buffer = wgpuDeviceCreateBuffer(device_.device(), &descriptor)) wgpuBufferRelease(buffer);
    });
    EXPECT_NE(buffer_message.find(all_flags_text("BufferUsage")), std::string::npos) << buffer_message;

    std::string texture_message = device_.validation_error_of([&] {
        WGPUTextureDescriptor descriptor{};
        descriptor.usage = all_flags("TextureUsage");
        descriptor.dimension = WGPUTextureDimension_2D;
        descriptor.size = {4, 4, 1};
        // A depth format can't be used as a storage texture, so the full set of usages is invalid
        // for it.
        descriptor.format = WGPUTextureFormat_Depth32Float;
        descriptor.mipLevelCount = 1;
        descriptor.sampleCount = 1;
        if (WGPUTexture texture = wgpuDeviceCreateTexture(device_.device(), &descriptor)) wgpuTextureRelease(texture);
    });
    EXPECT_NE(texture_message.find(all_flags_text("TextureUsage")), std::string::npos) << texture_message;

    std::string stage_message = device_.validation_error_of([&] {
        WGPUBindGroupLayoutEntry entry{};
        entry.visibility = all_flags("ShaderStage");
        // A writable storage buffer may not be visible to the vertex stage, so asking for all
        // stages is refused.
        entry.buffer.type = WGPUBufferBindingType_Storage;
        WGPUBindGroupLayoutDescriptor descriptor{};
        descriptor.entryCount = 1;
        descriptor.entries = &entry;
        if (WGPUBindGroupLayout layout = wgpuDeviceCreateBindGroupLayout(device_.device(), &descriptor))
            wgpuBindGroupLayoutRelease(layout);
    });
    EXPECT_NE(stage_message.find(all_flags_text("ShaderStage")), std::string::npos) << stage_message;
    // The errors provoked above must all have been collected by validation_error_of, with none
    // left over on the device.
    EXPECT_TRUE(device_.uncaptured_errors().empty());
}

}  // namespace
