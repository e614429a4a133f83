#pragma once
// The synthetic test disc: a GameCube image with game code GQWEZ9 whose main.dol
// holds all 17 game tables, the text bank, the font and the cut-scene block with
// small, valid contents of our own. Deterministic: the same bytes every build.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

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

// The memory card screen's messages and its prompts' answers, in half-width glyphs.
struct CardText {
    int id;
    const char* text;
};
inline constexpr CardText kCardTexts[] = {
    {1442, "Yes"},
    {1443, "No"},
    {1448, "Format"},
    {1449, "Back"},
    {1450, "Delete"},
    {1451, "Back"},
    {1519, "The memory card could not be read."},
    {1593, "There is no memory card in slot A."},
    {1594, "Go on without a memory card?"},
    {1595, "The memory card in slot A\nis not formatted."},
    {1596, "The memory card in slot A is damaged."},
    {1597, "Format it? Everything on it\nwill be lost."},
    {1598, "Formatting the memory card..."},
    {1599, "This memory card cannot be used."},
    {1601, "The memory card is full."},
    {1603, "A saved game is on the memory card."},
    {1604, "Overwrite the saved game?"},
    {1605, "Make a new saved game?"},
    {1606, "Saving... Do not remove\nthe memory card."},
    {1607, "The game was saved."},
    {1608, "The game could not be saved."},
    {1609, "Go on without saving?"},
    {1610, "Checking the memory card..."},
    {1611, "Loading..."},
    {1612, "The memory card was formatted."},
    {1613, "There is no saved game."},
    {1614, "The game was loaded."},
    {1615, "The saved game could not be read."},
    {1616, "Go on without saving?"},
    {1617, "The saved game is damaged.\nDelete it?"},
    {1618, "The memory card in slot A\nis not formatted."},
    {1619, "This is not a memory card."},
    {1620, "Really delete the saved game?"},
    {1621, "Deleting the saved game..."},
    {1622, "The saved game was deleted."},
};

// Text bank messages that tests read: two lines with a quote and a backslash; a
// glyph outside ASCII between "A" and "B"; a reference to monster 0's name.
constexpr int kTwoLineMessage = 21;
constexpr int kGlyphCodeMessage = 22;
constexpr int kReferenceMessage = 23;

std::vector<uint8_t> build_main_dol();
// The files and header of the test disc, for tests that change a file before the
// image is written.
platform::dvd::disc_image::GcmContent test_disc_content(const std::vector<uint8_t>& main_dol);
bool build_test_disc(const std::vector<uint8_t>& main_dol, std::vector<uint8_t>& image, std::string& error);
bool build_test_disc(std::vector<uint8_t>& image, std::string& error);
// The test disc written straight to an image file, its archives' empty space left
// as holes: what tests and the player's tools use.
bool write_test_disc(const std::vector<uint8_t>& main_dol, const std::string& path, std::string& error);
bool write_test_disc(const std::string& path, std::string& error);

}  // namespace testdisc
