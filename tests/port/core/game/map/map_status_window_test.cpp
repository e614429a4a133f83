// The status window: its motions and the battle figures of the unit it shows,
// taken where the unit stands.
#include <gtest/gtest.h>

#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_status_window.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/map/map_field_fixture.h"

namespace {

class StatusWindowTest : public MapField {
public:
    void SetUp() override {
        MapField::SetUp();
        map_hud_setup();
    }
};

TEST_F(StatusWindowTest, AUnitInAFortressIsShownWithTheFortressFlag) {
    base(3, Vec{0, 0, 0}, 4, 0).kind = 2;
    unit(0, 1, Vec{0, 0, 0}, 10);
    garrison(3, 0, 1);
    map_unit_list().sel_side = 0, map_unit_list().sel_unit = 1;
    map_status_window().flags = kWinShown;
    struct Case {
        uint8_t facility;
        uint8_t owner_value;
    } cases[] = {{3, 32 | 2}, {4, 2}};
    for (const Case& c : cases) {
        map_base_get(3)->facility[1] = c.facility;
        save_ctx().terrain_owner = 0x3F;
        map_hud_status_window();
        EXPECT_EQ(save_ctx().terrain_owner, c.owner_value) << int(c.facility);
    }
    // On open ground the base plays no part.
    map_unit(0, 1)->flags |= kUnitOnMap;
    save_ctx().terrain_owner = 0x3F;
    map_hud_status_window();
    EXPECT_EQ(save_ctx().terrain_owner, 0x3F) << "left as it was";
}

TEST_F(StatusWindowTest, LeavingToTheLeftResetsThePageAndTile) {
    StatusWindow& s = map_status_window();
    s.flags = kWinShown | kStatusLeaveLeft;
    s.page = 2, s.tile = 0;
    state().hud_counter = 1;
    int32_t frames = 0;
    while ((s.flags & kWinShown) && frames < 100) map_hud_status_window(), ++frames;
    // 296 pixels at 29.6 a tick: ten steps, and the arrival on the tenth or the
    // tick after, as the float sum falls.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(s.page, 0);
    EXPECT_EQ(s.tile, 1);
    EXPECT_EQ(s.y, 480);
    EXPECT_EQ(state().hud_counter, 0);
    EXPECT_NE(map_minimap().flags & kWinShown, 0u);
}

}  // namespace
