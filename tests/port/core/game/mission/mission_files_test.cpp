// The map's files: terrain sampling over the height grid and the file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "port/core/src/game/mission/mission_files.h"
#include "tests/support/fake_port_services.h"

namespace {

// A terrain whose height at grid point (i, j) is i + 100 j, so every sample has one right answer.
void plane_terrain() {
    MapTerrain& t = *map_get_terrain_file();
    for (int32_t j = 0; j < kMapGridPoints; ++j)
        for (int32_t i = 0; i < kMapGridPoints; ++i) t.heights[j * kMapGridPoints + i] = float(i + 100 * j);
    std::memset(t.cells, 5, sizeof t.cells);
}

struct SampleCase {
    const char* name;
    float x, z;
    float y;
    int32_t type;
};

TEST(MapTerrain, SamplesTheHeightOnEitherHalfOfTheCell) {
    plane_terrain();
    MapTerrain& t = *map_get_terrain_file();
    // A ridge at grid point (1, 0) shows which triangle a point falls in.
    t.heights[1] = 33.0f;
    t.cells[1] = kTerrainFlat;
    const SampleCase cases[] = {
        {"on a grid point: first branch, H(i, j)", -1440.0f, -1440.0f, 0.0f, 5},
        {"above the diagonal (fz >= fx) ignores H(i+1, j)", -1432.0f, -1424.0f, 1.0f * 8 / 32 * 1 + 100.0f * 16 / 32, 5},
        // H(1,0) + (H(1,1) - H(1,0)) fz/32 + (H(0,0) - H(1,0)) (32 - fx)/32 with fx 16, fz 8.
        {"below the diagonal uses H(i+1, j)", -1424.0f, -1432.0f, 33.0f + 68.0f * 8 / 32 - 33.0f * 16 / 32, 5},
        {"x = 1440 clamps to the last cell with fx 0", 1440.0f, -1440.0f, 89.0f, 5},
        // fx = fmod(-560, 32) = -16: the border cell's plane, extended.
        {"past the map the border cell answers", -2000.0f, -1440.0f, -0.5f, 5},
        {"a flat cell stands at 0.1 and reads as 3", -1400.0f, -1430.0f, kTerrainFlatHeight, kTerrainFlatReadsAs},
    };
    for (const SampleCase& c : cases) {
        Vec p{c.x, -7.0f, c.z};
        const int32_t type = map_terrain_sample(&p);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.name;
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.z, c.z) << c.name;
    }
}

TEST(MapTerrain, NamesTheFilesOfAStageAndAMission) {
    char name[32];
    map_terrain_file_name(7, name, sizeof name);
    EXPECT_STREQ(name, "map007_map_007.dat");
    map_world_file_name(25, name, sizeof name);
    EXPECT_STREQ(name, "map025W.dat");
    map_script_file_name(0, 0, name, sizeof name);
    EXPECT_STREQ(name, "a01.lsc");
    map_script_file_name(2, 9, name, sizeof name);
    EXPECT_STREQ(name, "l10.lsc");
}

TEST(MapTerrain, AModsNewMissionNamesItsOwnScript) {
    test_support::FakePortServices port;
    port.services.mission_script_name = [](int32_t story, int32_t slot, char* buffer, size_t size) {
        if (story == 0 && slot == 22) std::snprintf(buffer, size, "newmission/a23.lsc");
    };
    char name[32];
    map_script_file_name(0, 22, name, sizeof name);
    EXPECT_STREQ(name, "newmission/a23.lsc");
    map_script_file_name(0, 21, name, sizeof name);
    EXPECT_STREQ(name, "a22.lsc");
}

}  // namespace
