#pragma once
// Small GameCube disc images for the disc tests, written with the disc-image library.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace disc_test {

struct DiscSpec {
    std::string game_code = "GQWE";
    std::string maker_code = "Z9";
    std::string title = "Talvor test disc";
    uint64_t image_bytes = 0;   // 0: as small as the content allows
    std::vector<uint8_t> main_dol = {};   // empty: the synthetic test disc's
    bool title_files = false;             // the files the title scene loads (its sound packs)
    bool arena_scenery = false;           // arena 0's moving scenery (Model/BATTLE00.MRG)
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extra_files = {};  // path on the disc, bytes
};

// Writes the image to path; the test fails (and the image is empty) on a writer error.
void write_disc(const std::string& path, const DiscSpec& spec = {});
// The synthetic main.dol every fixture disc carries.
const std::vector<uint8_t>& fixture_dol();

}  // namespace disc_test
