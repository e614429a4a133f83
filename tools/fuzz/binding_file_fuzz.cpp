// libFuzzer target for the binding files: any bytes as keyboard_bindings.dat
// or as a ".controller" file, read, saved and read again. A bad file may be
// refused or reset in part; a crash, a sanitizer report, or a saved file
// that does not read back is not.
//
// The first byte chooses: 0 the keyboard file, 1 a controller, 2 an adapter port.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/fuzz/fuzz_scratch.h"
#include "platform/base/log.h"
#include "platform/input/controller_binding_file.h"
#include "platform/input/key_binding_file.h"

namespace {

namespace pad = platform::pad;
namespace fs = std::filesystem;

void write_file(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "binding file: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = fs::path(fuzz_scratch_folder()) / "bindings";
    static const bool quiet = (platform_set_log_level(kPlatformLogFatal), true);
    (void)quiet;
    if (size == 0) return 0;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    // A file read and saved must read back to what saves the same bytes.
    const uint8_t form = data[0] % 3;
    if (form == 0) {
        const fs::path file = folder / pad::kKeyBindingFileName;
        write_file(file, data + 1, size - 1);
        static PadKeyMapping mappings[kPadPortCount];
        for (auto& mapping : mappings) mapping = pad::default_key_mapping();
        pad::read_keyboard_bindings(folder, mappings);
        if (!pad::save_keyboard_bindings(folder, mappings)) return 0;
        const std::string saved = read_file(file);
        for (auto& mapping : mappings) mapping = pad::default_key_mapping();
        if (!pad::read_keyboard_bindings(folder, mappings)) fail("a saved keyboard file does not read back");
        if (!pad::save_keyboard_bindings(folder, mappings) || read_file(file) != saved)
            fail("a saved keyboard file reads back to other keys");
        return 0;
    }
    pad::ControllerIdentity identity{"Fuzz Pad", 0x1234, 0x5678, 1, 0, false};
    if (form == 2) identity = {"GameCube Adapter", pad::kGcAdapterVendor, pad::kGcAdapterProduct, 1, 2, true};
    const fs::path file = folder / pad::controller_file_name(identity.name, identity.vendor, identity.product);
    write_file(file, data + 1, size - 1);
    static PadControllerMapping mapping;
    mapping = PadControllerMapping{};
    pad::ensure_controller_mapping_loaded(folder, identity, mapping);
    if (!pad::save_controller_mapping(folder, identity, mapping)) return 0;
    const std::string saved = read_file(file);
    mapping = PadControllerMapping{};
    pad::ensure_controller_mapping_loaded(folder, identity, mapping);
    if (!pad::save_controller_mapping(folder, identity, mapping) || read_file(file) != saved)
        fail("a saved controller file reads back to other bindings");
    return 0;
}
