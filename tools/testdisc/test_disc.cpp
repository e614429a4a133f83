#include "tools/testdisc/test_disc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/arena_donors.h"
#include "tools/testdisc/arena_scenery.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/font_pages.h"
#include "tools/testdisc/monster_models.h"
#include "tools/testdisc/opening_movie.h"
#include "tools/testdisc/prop_scenery.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/selftest_data.h"
#include "tools/testdisc/sound_packs.h"
#include "tools/testdisc/stage_ground.h"

namespace testdisc {

namespace {

using namespace platform::dvd::disc_image;

constexpr uint16_t kHalfBase = kHalfWidthFirstGlyph;   // glyph index of the space; ASCII follows in order
constexpr uint16_t kFullBase = kFullWidthFirstGlyph;

constexpr uint32_t kTextOffsets = 0x800ECAA0;
constexpr uint32_t kTextCodes = 0x800F157C;
constexpr uint32_t kFont = 0x80148EBC;
constexpr uint32_t kMissionCounts = 0x8015AFFC;
constexpr uint32_t kMissionStories[3] = {0x80159118, 0x80159D4C, 0x8015A8F4};
constexpr int kMissionCount[3] = {22, 21, 10};
constexpr uint32_t kStartUnits = 0x8015B000;
constexpr int kStoryStartTeam = 0;
constexpr uint32_t kDebugDuels = 0x8015AE80;
constexpr uint8_t kNoMarshal = 57;
constexpr uint32_t kArenas = 0x8015B230;
constexpr uint32_t kStages = 0x80167170;
constexpr uint32_t kMonsters = 0x80175540;
constexpr int kModulelessFrom = 172;
constexpr uint8_t kAttackBonusKind = 3;
constexpr uint32_t kMarshals = 0x80177F9E;
constexpr uint32_t kExp = 0x801781D8;
constexpr uint32_t kGrowth = 0x801782A0;
constexpr uint32_t kMarshalGrowth = 0x80178750;
constexpr uint32_t kAffinity = 0x8017876E;
constexpr uint32_t kThresholds = 0x801788B8;
constexpr uint32_t kSkills = 0x801788BE;
constexpr uint32_t kSkillNames = 0x80178C14;
constexpr uint32_t kSkillNameText = 0x80178D08;
constexpr uint32_t kCardNumbers = 0x80179092;
constexpr uint16_t kBlankCardNumber = 0x378;  // the blank card after the definitions, as the game has it
// The game's fusion tables: two monsters (either order) and three monsters (any order),
// each row with the monster they fuse into.
constexpr uint32_t kCombinationPairs = 0x8017A6C4;
constexpr uint32_t kCombinationTriples = 0x8017A6E0;
constexpr uint8_t kCombinationPairRows[9][3] = {{12, 19, 15},    {82, 6, 7},   {6, 11, 9},   {53, 5, 14},  {65, 74, 69},
                                                {134, 110, 135}, {80, 79, 78}, {18, 30, 28}, {76, 176, 77}};
constexpr uint8_t kCombinationTripleRows[3][4] = {{0, 172, 173, 2}, {133, 36, 140, 48}, {154, 155, 156, 160}};
constexpr uint32_t kEventOffsets = 0x8017AF80;
constexpr uint32_t kEventCommands = 0x8017AFE8;
constexpr uint32_t kEventIds = 0x801810B8;

constexpr uint32_t kCodeAddress[15] = {0x800D2074, 0x800D2084, 0x800D2110, 0x800D211C, 0x800D2138,
                                       0x800D2148, 0x800D34D0, 0x800D34F8, 0x800D3508, 0x800D3510,
                                       0x800D3518, 0x800D3794, 0x800D37A0, 0x800D37A4, 0x800D37E4};
constexpr uint32_t kCodeWord[15] = {0x3CC08018, 0x38C6AFE8, 0x3CA08018, 0x3805AFE8, 0x3CA08018,
                                    0x3865AFE8, 0x2C1D0033, 0x3C808018, 0x3884AF80, 0x3C608018,
                                    0x3803AFE8, 0x3C808018, 0x38000011, 0x388410B8, 0x2C050033};

void fill_unit(TestDol& dol, uint32_t address, int n) {
    dol.put8(address, uint8_t(1 + n % 99));
    dol.put8(address + 1, uint8_t(n % 57));
    for (int m = 0; m < 3; ++m) {
        const uint32_t a = address + 2 + 5 * m;
        dol.put8(a, uint8_t(1 + (n + m) % 99));
        dol.put8(a + 1, m == 2 && n % 3 == 0 ? 255 : uint8_t((n * 3 + m) % 177));
        dol.put8(a + 2, uint8_t((n + m) % 61));
        dol.put8(a + 3, 255);
        dol.put8(a + 4, uint8_t((n * 7 + m) % 61));
    }
}

void fill_placements(TestDol& dol, uint32_t address, int n) {
    for (int p = 0; p < 20; ++p) {
        const uint32_t a = address + 28 * p;
        dol.put16(a, p < 4 ? uint16_t(n * 20 + p) : 9999);
        for (int k = 0; k < 3; ++k) dol.put16(a + 2 + 2 * k, uint16_t(int16_t(p * 10 - k * 35)));
        for (int k = 0; k < 3; ++k) dol.put16(a + 8 + 2 * k, uint16_t(int16_t(k * 90 - 90)));
        dol.put8(a + 14, uint8_t(p));
        dol.put8(a + 15, uint8_t(n));
        for (int k = 0; k < 3; ++k) dol.put32(a + 16 + 4 * k, uint32_t(0xFFFF0000u >> (k * 4)));
    }
}

// The battle camera's places. The cursors' points stand on a ring round the
// arena's middle, seen from above, so that whichever place the battle draws,
// the camera stands back from both lines of monsters; each side's own views
// stand behind its line. The reach lets the camera stand as far back as its
// least distance and more, as on the retail arenas.
constexpr float kArenaCameraReach = 300.0f;
constexpr float kArenaMiddle[3] = {0.0f, 15.0f, 0.0f};
constexpr float kRingRadius = 100.0f;
constexpr float kTurnStep = 0.6283185f;           // a tenth of a turn per place
constexpr float kCursorRise[3] = {0.27f, 0.4f, 0.55f};  // each cursor's slope above the middle
constexpr float kSideViewDepth = 120.0f, kSideViewHeight = 50.0f, kSideViewSpread = 20.0f;

void put_arena_cameras(TestDol& dol, uint32_t arena) {
    uint32_t at = arena + 1952;
    const auto put_point = [&](float x, float y, float z) {
        dol.put_f32(at, x);
        dol.put_f32(at + 4, y);
        dol.put_f32(at + 8, z);
        at += 12;
    };
    for (int p = 0; p < 10; ++p) {
        const float turn = kTurnStep * (float(p) + 0.5f);  // never straight along the lines
        for (int k = 0; k < 3; ++k)
            put_point(kArenaMiddle[0] + kRingRadius * std::sin(turn), kArenaMiddle[1] + kRingRadius * kCursorRise[k],
                      kArenaMiddle[2] + kRingRadius * std::cos(turn));
    }
    for (const float depth : {kSideViewDepth, -kSideViewDepth})
        for (int i = 0; i < 5; ++i) put_point(kSideViewSpread * float(i - 2), kSideViewHeight, depth);
}

// Each story's lights: an ambient light, the sun (infinite) and a point light
// (type in the high four bits, flags in the low four), then none.
constexpr uint8_t kLightFlags[8] = {0x14, 0x2B, 0x3C, 0, 0, 0, 0, 0};
constexpr float kSunPosition[3] = {1000.0f, 2000.0f, -500.0f};

void fill_env(TestDol& dol, uint32_t address, int n, int time) {
    dol.put8(address, uint8_t((n + time) % 6));
    for (int k = 0; k < 4; ++k) dol.put8(address + 1 + k, uint8_t(40 * k + time));
    dol.put_f32(address + 8, 100.0f + float(time));
    dol.put_f32(address + 12, 2000.5f + float(n));
    for (int l = 0; l < 8; ++l) {
        const uint32_t a = address + 16 + 56 * l;
        dol.put8(a, kLightFlags[l]);
        for (int k = 0; k < 4; ++k) dol.put8(a + 1 + k, uint8_t(0x80 - 16 * k));
        for (int k = 0; k < 6; ++k) dol.put_f32(a + 8 + 4 * k, float(l * 100 + k * 25) - 250.0f);
        for (int k = 0; k < 6; ++k) dol.put32(a + 32 + 4 * k, uint32_t(l * 6 + k));
    }
    // The sun: an infinite light where the retail tables have theirs.
    for (int k = 0; k < 3; ++k) dol.put_f32(address + 16 + 56 + 8 + 4 * k, kSunPosition[k]);
}

// Text messages: word lists with the end mark on the last word.
struct TextWriter {
    TestDol& dol;
    uint32_t next = 0;
    void message(int id, const std::vector<uint16_t>& words) {
        dol.put32(kTextOffsets + 4 * id, next);
        for (size_t k = 0; k < words.size(); ++k)
            dol.put16(kTextCodes + 2 * (next + uint32_t(k)), uint16_t(words[k] | (k + 1 == words.size() ? 0x8000 : 0)));
        next += uint32_t(words.size());
    }
    void text(int id, const char* s, bool full) {
        std::vector<uint16_t> words;
        for (const char* p = s; *p; ++p)
            words.push_back(*p == '\n' ? kNewlineGlyph : full ? full_glyph(*p) : half_glyph(*p));
        message(id, words);
    }
};

void fill_text(TestDol& dol) {
    TextWriter w{dol};
    w.message(0, {kNewlineGlyph});
    w.message(1, {half_glyph(' ')});
    w.message(2, {half_glyph(' ')});
    w.message(3, {full_glyph(' ')});
    char buffer[64];
    for (int id = 4; id < 4791; ++id) {
        const int label = id - kDebugMenuFirstLabel;
        const CardText* card = std::find_if(std::begin(kCardTexts), std::end(kCardTexts),
                                            [id](const CardText& t) { return t.id == id; });
        if (card != std::end(kCardTexts)) {
            w.text(id, card->text, false);
        } else if (label >= 0 && label < int(std::size(kDebugMenuLabels))) {
            w.text(id, kDebugMenuLabels[label], false);
        } else if (id >= 183 && id < 183 + 187) {
            std::snprintf(buffer, sizeof buffer, "Monster %d", id - 183);
            w.text(id, buffer, false);
        } else if (id == kTwoLineMessage) {
            w.text(id, "Two lines:\n\"quoted\" and \\ too", false);
        } else if (id == kGlyphCodeMessage) {
            w.message(id, {half_glyph('A'), 5000, half_glyph('B')});
        } else if (id == kReferenceMessage) {
            // The first four glyphs of monster 0's name, then "!".
            w.message(id, {uint16_t(0x4000 | 4), 183, half_glyph('!')});
        } else if (id % 7 == 0) {
            std::snprintf(buffer, sizeof buffer, "Wide %d", id);
            w.text(id, buffer, true);
        } else {
            std::snprintf(buffer, sizeof buffer, "Message %d", id);
            w.text(id, buffer, false);
        }
    }
    // The rest of the code region holds single end marks.
    for (uint32_t k = w.next; k < 179360; ++k) dol.put16(kTextCodes + 2 * k, 0x8000);
}

// The game's font table: the TPL header, then the two pages from 0x80148F40 to its end.
constexpr uint32_t kFontPagesAt = 0x84;
static_assert(kFontPagesAt + kFontPageCount * kFontPageBytes == 65668, "the pages end where the font table does");

void fill_font(TestDol& dol) {
    // The font pages as I4 textures, one image descriptor each.
    dol.put32(kFont, 0x0020AF30);
    dol.put32(kFont + 4, kFontPageCount);
    dol.put32(kFont + 8, kFont + 12);
    const uint32_t images = kFont + 32;
    const uint32_t texels = kFont + kFontPagesAt;
    for (uint32_t i = 0; i < kFontPageCount; ++i) {
        dol.put32(kFont + 12 + 8 * i, images + 36 * i);
        dol.put32(kFont + 16 + 8 * i, 0);
        const uint32_t a = images + 36 * i;
        dol.put16(a, kFontPageTexels);
        dol.put16(a + 2, kFontPageTexels);
        dol.put32(a + 4, 0);   // I4
        dol.put32(a + 8, texels + kFontPageBytes * i);
        dol.put32(a + 20, 1);  // linear filters
        dol.put32(a + 24, 1);
    }
    std::memcpy(dol.at(texels), kFontPageData, sizeof kFontPageData);
}

void fill_events(TestDol& dol) {
    std::vector<uint8_t> c;
    auto op = [&](std::initializer_list<uint8_t> bytes) {
        const size_t at = c.size();
        c.insert(c.end(), bytes);
        return uint16_t(at);
    };
    std::vector<uint16_t> offsets;
    offsets.push_back(op({18}));  // entry 0: the script for a negative number ends at once
    // One shared subroutine, placed after the scripts: its address is patched in below.
    std::vector<size_t> call_sites;
    for (int k = 0; k < 51; ++k) {
        offsets.push_back(uint16_t(c.size()));
        const uint16_t message = uint16_t(200 + k);
        op({8, uint8_t(k % 3), uint8_t(k % 4), uint8_t(message >> 8), uint8_t(message)});
        const uint16_t mark = op({13, 0, uint8_t(k)});
        if (k % 5 == 0) {
            call_sites.push_back(c.size());
            op({16, 0, 0});
        }
        if (k == 7) op({19, uint8_t(mark >> 8), uint8_t(mark)});  // a mark may point back
        op({18});
    }
    const uint16_t subroutine = op({14, 1, 2, 3, 4, 5, 6});
    op({17});
    op({18});
    for (size_t site : call_sites) {
        c[site + 1] = uint8_t(subroutine >> 8);
        c[site + 2] = uint8_t(subroutine);
    }
    for (size_t k = 0; k < offsets.size(); ++k) dol.put16(kEventOffsets + 2 * uint32_t(k), offsets[k]);
    for (size_t k = 0; k < c.size(); ++k) dol.put8(kEventCommands + uint32_t(k), c[k]);
    for (uint32_t k = 0; k < 51; ++k) dol.put32(kEventIds + 4 * k, 10000 * (k / 10) + k);
    for (int i = 0; i < 15; ++i) dol.put32(kCodeAddress[i], kCodeWord[i]);
}

}  // namespace

uint16_t half_glyph(char c) { return uint16_t(0x2000 | (kHalfBase + (c - 32))); }
uint16_t full_glyph(char c) { return uint16_t(kFullBase + (c - 32)); }

TestDol::TestDol() : text_(kTextBytes, 0), data_(kDataBytes, 0) {
    // A plain instruction pattern so the code section is not all zeros.
    for (uint32_t k = 0; k < kTextBytes; k += 4) put32(kTextAddress + k, 0x60000000);  // nop

    for (int i = 0; i < 187; ++i) {
        const uint32_t a = kMonsters + 58 * uint32_t(i);
        put8(a, uint8_t((i % 16) << 4 | (i % 12)));
        put8(a + 1, uint8_t((i % 8) << 4 | (i % 13)));
        put8(a + 2, uint8_t((i % 4) << 4 | (i % 5)));
        put8(a + 3, uint8_t(i % 3));
        put8(a + 4, uint8_t(10 + i % 50));
        put8(a + 5, uint8_t(20 + i % 60));
        for (int k = 0; k < 3; ++k) put8(a + 6 + k, uint8_t((i * (2 * k + 1)) % 7));
        put8(a + 9, uint8_t(i % 2));
        put8(a + 10, uint8_t(i));
        put8(a + 11, uint8_t(186 - i));
        // Most monsters have no special-attack module, as on the console: a quarter, and the last ones.
        const uint16_t module = i % 4 == 0 || i >= kModulelessFrom ? 4095 : uint16_t((i * 7) % 311);
        put16(a + 12, uint16_t(module << 4 | (i % 16)));
        put16(a + 14, uint16_t(100 + 10 * i));
        put16(a + 16, uint16_t(50 + 5 * i));
        put16(a + 18, uint16_t(40 + 4 * i));
        for (int k = 0; k < 3; ++k) put16(a + 20 + 2 * k, uint16_t(10 + (i + k) % 30));
        for (int k = 0; k < 4; ++k) put16(a + 26 + 2 * k, uint16_t(i * 4 + k));
        put8(a + 34, uint8_t(i % 99));
        put8(a + 35, uint8_t(i % 5));
        put16(a + 36, uint16_t(3 * i));
        put8(a + 38, uint8_t((i + 1) % 99));
        put8(a + 39, 1);
        put8(a + 40, 2);
        put8(a + 41, 3);
        put16(a + 42, uint16_t(i));
        put16(a + 44, uint16_t(2 * i));
        for (int k = 0; k < 3; ++k) {
            put8(a + 46 + 4 * k, uint8_t((i + 10 * k) % 99));
            put8(a + 47 + 4 * k, uint8_t(k + i % 16));
            put16(a + 48 + 4 * k, uint16_t(i * 11 + k));
        }
    }
    // The last monster's third ability is a +1200 attack bonus (kind 3), as some monster's is on the console.
    put8(kMonsters + 58 * 186 + 47 + 8, kAttackBonusKind);
    put16(kMonsters + 58 * 186 + 48 + 8, 1200);
    for (uint32_t i = 0; i < 187; ++i) put16(kCardNumbers + 2 * i, uint16_t(i + 1));
    put16(kCardNumbers + 2 * 187, kBlankCardNumber);

    for (uint32_t i = 0; i < 57; ++i) {
        const uint32_t a = kMarshals + 10 * i;
        put8(a, uint8_t((i % 10) << 4 | (i % 11)));
        put8(a + 1, uint8_t(((i + 3) % 11) << 4 | ((i + 5) % 11)));
        for (uint32_t k = 2; k < 10; ++k) put8(a + k, uint8_t(i + k));
    }
    for (uint32_t i = 0; i < 61; ++i) {
        const uint32_t a = kSkills + 14 * i;
        put8(a, uint8_t(i));
        put8(a + 1, uint8_t((i % 3) << 4 | (i % 4)));
        put8(a + 2, uint8_t(i % 9));
        put8(a + 3, uint8_t(i % 6));
        put16(a + 4, uint16_t(10 * i));
        put16(a + 6, uint16_t(i));
        put16(a + 8, uint16_t((i % 2) << 15 | (100 + 50 * i)));
        put16(a + 10, uint16_t((20 + i) << 3 | (i % 8)));
        put16(a + 12, uint16_t(((i * 5) % 311) << 4 | (i % 16)));
    }
    for (uint32_t k = 0; k < 1200; k += 5) {
        put8(kGrowth + k, uint8_t(1 + k % 7));
        put8(kGrowth + k + 1, uint8_t(9 + k % 7));
        put8(kGrowth + k + 2, uint8_t(5 + k % 11));
        put8(kGrowth + k + 3, uint8_t(k % 3));
        put8(kGrowth + k + 4, uint8_t(k % 2));
    }
    for (uint32_t k = 0; k < 100; ++k) put16(kExp + 2 * k, uint16_t(k * k * 6));
    for (uint32_t k = 0; k < 30; ++k) put8(kMarshalGrowth + k, uint8_t(2 + k % 9));
    for (uint32_t k = 0; k < 165; ++k) put16(kAffinity + 2 * k, uint16_t(k * 3));
    for (uint32_t k = 0; k < 5; ++k) put8(kThresholds + k, uint8_t(2 * k));

    for (int n = 0; n < 20; ++n) {
        const uint32_t a = kArenas + 2448 * uint32_t(n);
        fill_placements(*this, a, n);
        for (int t = 0; t < 3; ++t) fill_env(*this, a + 560 + 464 * uint32_t(t), n, t);
        put_arena_cameras(*this, a);
        // Arena 19 has no camera position, as on the retail disc: its masks are all zero.
        for (uint32_t k = 0; k < 5; ++k) put16(a + 2432 + 2 * k, n == 19 ? 0 : uint16_t(0x0F0F << (k % 4)));
        put_f32(a + 2444, kArenaCameraReach + float(n));
    }
    // Arena 19 is empty, as on the retail disc: no placement holds a model.
    for (uint32_t p = 0; p < 20; ++p) put16(kArenas + 2448 * 19 + 28 * p, 9999);
    // Values of the retail tables that the self test knows.
    put8(kArenas + 14, 0x2B);
    put8(kArenas + 15, 0xC0);
    for (int n = 0; n < 27; ++n) {
        const uint32_t a = kStages + 1952 * uint32_t(n);
        fill_placements(*this, a, n);
        for (int t = 0; t < 3; ++t) fill_env(*this, a + 560 + 464 * uint32_t(t), n, t);
    }
    put16(kStages, 5000);
    put16(kStages + 28, 5001);
    // Stage 3's placements of its scenery pieces name models, as the retail rows of filled pieces do.
    for (int piece : {kGroundPiece, kGroundPropPieces[0], kGroundPropPieces[1]})
        put16(kStages + 1952 * uint32_t(kGroundStage) + 28 * uint32_t(piece), uint16_t(kGroundStage * 20 + piece));
    // The blank records after the 27 stages: no model, the word 7, no fog.
    for (int b = 0; b < 3; ++b) {
        const uint32_t a = kStages + 1952 * 27 + 1872 * uint32_t(b);
        for (uint32_t e = 0; e < 20; ++e) {
            put16(a + 24 * e, 9999);
            put32(a + 24 * e + 12, 7);
            put_f32(a + 24 * e + 16, 1.5f);
            put_f32(a + 24 * e + 20, -float(b));
        }
        for (int t = 0; t < 3; ++t) {
            fill_env(*this, a + 480 + 464 * uint32_t(t), b, t);
            put8(a + 480 + 464 * uint32_t(t), 0);
        }
    }

    int mission = 0;
    for (int s = 0; s < 3; ++s) {
        put8(kMissionCounts + uint32_t(s), uint8_t(kMissionCount[s]));
        for (int m = 0; m < kMissionCount[s]; ++m, ++mission) {
            const uint32_t a = kMissionStories[s] + 142 * uint32_t(m);
            // Each on a retail stage with a map (0 to 22), as the retail missions are.
            put8(a, uint8_t(mission % kRetailMapStages));
            put8(a + 1, uint8_t(1 + mission % 10));
            put16(a + 2, uint16_t(0xFFFF >> (mission % 4)));
            // The team a new game of every story owns from the start: a required team
            // that is not owned deploys nothing, and an army of no unit never ends its map.
            put16(a + 4, uint16_t(1u << kStoryStartTeam));
            for (int u = 0; u < 8; ++u) fill_unit(*this, a + 6 + 17 * uint32_t(u), mission * 8 + u);
        }
    }
    for (uint32_t i = 0; i < 30; ++i) fill_unit(*this, kStartUnits + 17 * i, int(i) + 500);
    // The challenge's opponents: set 0 the seven battles of a challenge, set 1 the
    // ten of a ranked one, each foe stronger than the last and in an arena that can
    // hold a battle (0..18); set 0's last three entries are never fought and have
    // no marshal.
    for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t a = kDebugDuels + 19 * i, set = i / 10, battle = i % 10;
        put8(a, uint8_t(i % 19));
        put8(a + 1, uint8_t(i % 3));
        fill_unit(*this, a + 2, int(i) + 700);
        const uint8_t level = uint8_t(5 + 4 * battle + 20 * set);
        put8(a + 2, level);
        for (uint32_t m = 0; m < 3; ++m) put8(a + 4 + 5 * m, level);
        if (set == 0 && battle >= 7) put8(a + 3, kNoMarshal);
    }

    for (uint32_t row = 0; row < 9; ++row)
        for (uint32_t k = 0; k < 3; ++k) put8(kCombinationPairs + 3 * row + k, kCombinationPairRows[row][k]);
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t k = 0; k < 4; ++k) put8(kCombinationTriples + 4 * row + k, kCombinationTripleRows[row][k]);

    uint32_t name = kSkillNameText;
    for (uint32_t i = 0; i < 61; ++i) {
        char text[16];
        const int length = std::snprintf(text, sizeof text, "Card %u", i);
        put32(kSkillNames + 4 * i, name);
        for (int k = 0; k <= length; ++k) put8(name + uint32_t(k), uint8_t(text[k]));
        name += uint32_t(length) + 1;
    }

    fill_text(*this);
    fill_font(*this);
    fill_events(*this);
}

uint8_t* TestDol::at(uint32_t address) {
    if (address >= kTextAddress && address - kTextAddress < kTextBytes) return &text_[address - kTextAddress];
    if (address >= kDataAddress && address - kDataAddress < kDataBytes) return &data_[address - kDataAddress];
    std::fprintf(stderr, "testdisc: 0x%08X is outside main.dol's sections\n", address);
    std::abort();
}

void TestDol::put8(uint32_t address, uint8_t value) { *at(address) = value; }
void TestDol::put16(uint32_t address, uint16_t value) {
    put8(address, uint8_t(value >> 8));
    put8(address + 1, uint8_t(value));
}
void TestDol::put32(uint32_t address, uint32_t value) {
    put16(address, uint16_t(value >> 16));
    put16(address + 2, uint16_t(value));
}
void TestDol::put_f32(uint32_t address, float value) { put32(address, std::bit_cast<uint32_t>(value)); }

std::vector<uint8_t> TestDol::dol() const {
    DolLayout layout;
    layout.text.push_back({kTextAddress, text_});
    layout.data.push_back({kDataAddress, data_});
    layout.entry_point = kTextAddress;
    std::vector<uint8_t> out;
    std::string error;
    if (!build_dol(layout, out, error)) {
        std::fprintf(stderr, "testdisc: %s\n", error.c_str());
        std::abort();
    }
    return out;
}

std::vector<uint8_t> build_main_dol() { return TestDol().dol(); }

GcmContent test_disc_content(const std::vector<uint8_t>& main_dol) {
    GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "Talvor! The Marrowgate Kingdom (test disc)";
    content.main_dol = main_dol;
    content.files = {{"data/a.bin", std::vector<uint8_t>(100, 1)},
                     {kGroupPackPath, test_disc_group_pack()},
                     {kStreamPackPath, test_disc_jingle_stream_pack()}};
    add_scenery_files(content.files);
    add_stage_scenery_files(content.files);
    add_new_stage_files(content.files);
    add_arena_scenery_files(content.files);
    add_arena_donor_files(content.files);
    add_prop_scenery_files(content.files);
    add_stage_ground_files(content.files);
    add_selftest_files(content.files);
    add_disc_mission_files(content.files);
    add_debug_map_file(content.files);
    add_monster_model_files(content.files);
    content.files.push_back({kOpeningMoviePath, build_opening_movie()});
    content.file_alignment = 0x800;
    return content;
}

bool build_test_disc(const std::vector<uint8_t>& main_dol, std::vector<uint8_t>& image, std::string& error) {
    return write_gcm(test_disc_content(main_dol), image, error);
}

bool build_test_disc(std::vector<uint8_t>& image, std::string& error) {
    return build_test_disc(build_main_dol(), image, error);
}

bool write_test_disc(const std::vector<uint8_t>& main_dol, const std::string& path, std::string& error) {
    return write_gcm_file(test_disc_content(main_dol), path, error);
}

bool write_test_disc(const std::string& path, std::string& error) {
    return write_test_disc(build_main_dol(), path, error);
}

}  // namespace testdisc
