#pragma once
// Builders of GCI files and card folders for the card tests, and a log catcher.
#include <cstdint>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/card/card_types.h"
#include "platform/base/log.h"
#include "port/core/src/gamedata/save_convert.h"

namespace card_test {

// A GCI file: header with the given identity and block count, then the data,
// each data byte (offset & 0xFF) so reads can be checked.
inline std::vector<uint8_t> make_gci(const std::string& game, const std::string& maker, const std::string& name,
                                     uint16_t blocks) {
    platform::card::CardDirEntry dir{};
    std::memcpy(dir.game_code, game.data(), 4);
    std::memcpy(dir.maker_code, maker.data(), 2);
    platform::card::dir_entry_set_name(dir, name);
    dir.icon_address = 0xFFFFFFFFu;
    dir.comment_address = 0xFFFFFFFFu;
    dir.block_count = blocks;
    dir.first_block = 5;
    std::vector<uint8_t> bytes(64 + size_t{blocks} * 8192);
    platform::card::dir_entry_to_bytes(dir, bytes.data());
    for (size_t i = 64; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i - 64);
    return bytes;
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts a canonical GCI file for (game, maker, name) into the folder.
inline std::filesystem::path add_gci(const std::filesystem::path& folder, const std::string& name,
                                     uint16_t blocks = 1, const std::string& game = "GQWE",
                                     const std::string& maker = "Z9") {
    const std::filesystem::path path = folder / platform::card::gci_file_name(game, maker, name);
    write_bytes(path, make_gci(game, maker, name, blocks));
    return path;
}

// A version-2 save of the game in a GCI file, which the card converts: the card
// header, then the save data padded to whole blocks, its checksum right or not.
inline std::vector<uint8_t> old_save_gci(bool good_checksum = true) {
    const SaveLayout layout = save_layout(2, 0);
    std::vector<uint8_t> save(kSaveHeaderBytes + layout.data, 0);
    platform::store_le16(save.data() + 0x4202, 2);
    uint8_t* data = save.data() + kSaveHeaderBytes;
    std::memset(data + layout.skill, 0x5A, 528);
    platform::store_le16(save.data() + 0x4200,
                         static_cast<uint16_t>(save_checksum_data(data, layout.data) + (good_checksum ? 0 : 1)));
    const uint16_t blocks = static_cast<uint16_t>((save.size() + 8191) / 8192);
    std::vector<uint8_t> gci = make_gci("GQWE", "Z9", "Talvor_QZ", blocks);
    std::memcpy(gci.data() + 64, save.data(), save.size());
    std::fill(gci.begin() + 64 + static_cast<std::ptrdiff_t>(save.size()), gci.end(), 0);
    return gci;
}

// Collects the SDK log lines while alive.
class LogCatcher {
public:
    LogCatcher() : saved_level_(platform::log_level()) {
        lines().clear();
        platform::set_log_callback([](PlatformLogLevel level, const char*, const char* message, uint32_t) {
            std::lock_guard lock(mutex());
            lines().push_back(std::to_string(level) + " " + message);
        });
        platform_set_log_level(0);
    }
    ~LogCatcher() {
        platform::set_log_callback(nullptr);
        platform_set_log_level(saved_level_);
    }
    bool has(const std::string& text) const {
        std::lock_guard lock(mutex());
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    size_t count() const { return lines().size(); }

private:
    PlatformLogLevel saved_level_;
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
};

}  // namespace card_test
