#include "tools/testdisc/selftest_data.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/byte_order.h"

namespace testdisc {

namespace {

using platform::store_be16;
using platform::store_be32;
using platform::store_be_f32;

constexpr size_t kCueTables = 248;
constexpr size_t kCueTableBytes = 256;
constexpr uint16_t kCueEnd = 15;
constexpr size_t kScriptBytes = 16688;
constexpr size_t kScriptHeaderBytes = 304;
constexpr size_t kCommandBytes = 16;
constexpr size_t kPlacementsAt = 170;
constexpr size_t kEntryA = 296;
constexpr size_t kEntryB = 298;
constexpr uint16_t kNoMessage = 0xFFFF;
constexpr uint16_t kNoEntry = 0xFFF0;
constexpr uint8_t kMarker = 0x4C;
constexpr uint8_t kSkipped = 0xFF;
constexpr size_t kTerrainHeights = 91 * 91;
constexpr size_t kTerrainBytes = 41248;
constexpr size_t kWorldMapValues = 309;

uint16_t command_offset(int command) { return static_cast<uint16_t>(kScriptHeaderBytes + kCommandBytes * command); }

}  // namespace

std::vector<uint8_t> build_mission_script(int story, int number) {
    std::vector<uint8_t> s(kScriptBytes, 0);
    uint8_t* b = s.data();
    const int n = story * 32 + number;
    store_be16(b + 156, static_cast<uint16_t>(n));
    for (size_t at = 158; at <= 166; at += 2) store_be16(b + at, kNoMessage);
    for (int i = 0; i < 16; ++i) {
        uint8_t* p = b + kPlacementsAt + 8 * i;
        p[0] = i < 8 ? 1 : 0;  // on the map, else garrisoned
        p[1] = static_cast<uint8_t>(i % 8);
        store_be16(p + 2, static_cast<uint16_t>(-1440 + 360 * (i % 8) + n));
        store_be16(p + 4, static_cast<uint16_t>(1440 - 100 * i));
    }
    store_be16(b + kEntryA, command_offset(0));
    store_be16(b + kEntryB, kNoEntry);
    for (size_t at = kScriptHeaderBytes; at < kScriptBytes; ++at) b[at] = kSkipped;
    auto command = [&](int index) {
        uint8_t* c = b + command_offset(index);
        std::fill(c, c + kCommandBytes, 0);
        return c;
    };
    uint8_t* c = command(0);  // a dialogue line
    c[1] = 22;
    store_be16(c + 2, static_cast<uint16_t>(10 + n));
    c[4] = 2;
    c[5] = 1;
    store_be16(c + 6, 8);
    c = command(1);  // goto the marker's successor
    c[1] = 27;
    store_be16(c + 2, command_offset(3));
    c = command(2);  // a marker
    c[0] = kMarker;
    c[1] = 0x6B;
    store_be16(c + 2, 0x0102);
    c = command(3);  // a command that takes one data record
    c[1] = 41;
    c[3] = 2;
    c = command(4);
    c[1] = 0x16;
    store_be16(c + 2, 0x1234);
    c = command(5);  // signed fields
    c[1] = 24;
    store_be16(c + 2, static_cast<uint16_t>(-1000));
    store_be16(c + 6, 500);
    c[14] = 30;
    c = command(6);  // a branch back to the start, and none
    c[1] = 48;
    store_be16(c + 2, command_offset(0));
    store_be16(c + 4, 0);
    c = command(7);  // a side and a unit
    c[1] = 44;
    c[2] = 1;
    c[3] = 7;
    c = command(8);  // a command without arguments
    c[1] = 30;
    return s;
}

std::vector<uint8_t> build_terrain(int k) {
    std::vector<uint8_t> bytes(kTerrainBytes, 0);
    for (size_t i = 0; i < kTerrainHeights; ++i)
        store_be_f32(&bytes[4 * i], static_cast<float>(static_cast<int>((i * 7 + k) % 400) - 200) * 0.25f);
    for (size_t i = 4 * kTerrainHeights; i < kTerrainBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + k);
    return bytes;
}

std::vector<uint8_t> build_world_map(int k) {
    std::vector<uint8_t> bytes(4 * kWorldMapValues, 0);
    for (size_t i = 0; i < kWorldMapValues; ++i)
        store_be_f32(&bytes[4 * i], static_cast<float>(i) * 1.5f - 200.0f + static_cast<float>(k));
    return bytes;
}

std::vector<uint8_t> build_cue_archive() {
    std::vector<uint8_t> bytes(kCueTables * kCueTableBytes, 0);
    for (size_t t = 0; t < kCueTables; ++t) platform::store_be16(&bytes[t * kCueTableBytes], kCueEnd);
    return bytes;
}

void add_selftest_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    files.push_back({kCueArchivePath, build_cue_archive()});
    char name[32];
    for (int story = 0; story < 3; ++story)
        for (int number = 1; number <= kMissionScriptCounts[story]; ++number) {
            std::snprintf(name, sizeof name, "%c%02d.lsc", kMissionStoryLetters[story], number);
            files.push_back({name, build_mission_script(story, number)});
        }
    for (int k = 0; k < kMapFiles; ++k) {
        std::snprintf(name, sizeof name, "map%03d_map_%03d.dat", k, k);
        files.push_back({name, build_terrain(k)});
        std::snprintf(name, sizeof name, "map%03dW.dat", k);
        files.push_back({name, build_world_map(k)});
    }
}

}  // namespace testdisc
