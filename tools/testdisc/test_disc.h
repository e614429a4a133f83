#pragma once
// The synthetic test disc: a GameCube image with game code GQWEZ9 whose main.dol
// holds all 17 game tables, the text bank, the font and the cut-scene block with
// small, valid contents of our own. Deterministic: the same bytes every build.
#include <cstdint>
#include <string>
#include <vector>

namespace testdisc {

// The console memory that main.dol loads, filled with the test contents. Tests
// change single values through it to make a damaged main.dol.
class TestDol {
public:
    TestDol();

    uint8_t* at(uint32_t address);
    void put8(uint32_t address, uint8_t value);
    void put16(uint32_t address, uint16_t value);   // big-endian
    void put32(uint32_t address, uint32_t value);   // big-endian
    void put_f32(uint32_t address, float value);    // big-endian

    std::vector<uint8_t> dol() const;

    static constexpr uint32_t kTextAddress = 0x800D2000;
    static constexpr uint32_t kTextBytes = 0x1800;
    static constexpr uint32_t kDataAddress = 0x800ECAA0;
    static constexpr uint32_t kDataBytes = 0x801811A0 - 0x800ECAA0;

private:
    std::vector<uint8_t> text_;
    std::vector<uint8_t> data_;
};

// The half-width glyph of an ASCII character and the newline glyph in the test
// disc's text bank.
uint16_t half_glyph(char c);
uint16_t full_glyph(char c);
constexpr uint16_t kNewlineGlyph = 8000;

// The debug menu's row labels, messages 5 to 20, in half-width glyphs.
constexpr int kDebugMenuFirstLabel = 5;
constexpr const char* kDebugMenuLabels[] = {"Preview", "Team formation", "Challenge", "Battle",
                                            "Route", "World map", "Local map", "Time",
                                            "Title", "Event", "Movie", "Auto blur",
                                            "Soft focus", "Sound", "Load", "Save"};

// Text bank messages that tests read: two lines with a quote and a backslash; a
// glyph outside ASCII between "A" and "B"; a reference to monster 0's name.
constexpr int kTwoLineMessage = 21;
constexpr int kGlyphCodeMessage = 22;
constexpr int kReferenceMessage = 23;

std::vector<uint8_t> build_main_dol();
bool build_test_disc(const std::vector<uint8_t>& main_dol, std::vector<uint8_t>& image, std::string& error);
bool build_test_disc(std::vector<uint8_t>& image, std::string& error);

}  // namespace testdisc
