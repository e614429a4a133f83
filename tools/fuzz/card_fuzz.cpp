// libFuzzer target for memory cards from outside: any bytes as a raw card
// image or as a GCI file in a card folder, opened, checked, listed, read, and
// written once. Refusing the card is fine; a crash or a sanitizer report is not.
//
// The first byte chooses the form: even a raw image, odd a GCI file.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_scratch.h"
#include "platform/card/card_types.h"
#include "platform/card/gci_folder.h"
#include "platform/card/raw_file.h"
#include "platform/base/log.h"

namespace {

namespace card = platform::card;
namespace fs = std::filesystem;

void write_file(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void exercise(card::ICard& c) {
    c.check();
    int32_t bytes = 0, files = 0;
    c.free_space(bytes, files);
    std::vector<uint8_t> buffer(2 * card::kCardBlockSize);
    for (int32_t n = 0; n < int32_t(card::kCardMaxFiles); ++n) {
        card::CardStatus status{};
        if (c.status_index(n, status) != 0) continue;
        card::CardFileHandle handle;
        if (c.open_index(n, handle) != 0) continue;
        c.read(handle, buffer.data(), buffer.size());
        c.seek(handle, int32_t(card::kCardBlockSize), 0);
        c.read(handle, buffer.data(), 512);
        c.close(handle);
    }
    card::CardFileHandle created;
    if (c.create("fuzz", card::kCardBlockSize, created) == 0) {
        c.write(created, buffer.data(), card::kCardBlockSize);
        c.close(created);
    }
    c.rename("fuzz", "fuzz2");
    c.delete_name("fuzz2");
    c.commit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = fs::path(fuzz_scratch_folder()) / "card";
    static const bool quiet = (platform_set_log_level(kPlatformLogFatal), true);
    (void)quiet;
    if (size == 0) return 0;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    if (data[0] % 2 == 0) {
        const fs::path image = folder / "card.raw";
        write_file(image, data + 1, size - 1);
        card::CardRawFile c;
        c.init("GQWE", "Z9");
        card::CardProbeResult probe{};
        c.probe(probe, image);
        if (c.open(image)) exercise(c);
        c.close_card();
    } else {
        write_file(folder / card::gci_file_name("GQWE", "Z9", "save"), data + 1, size - 1);
        card::CardGciFolder c;
        c.init("GQWE", "Z9");
        if (c.open(folder)) exercise(c);
        c.close_card();
    }
    return 0;
}
