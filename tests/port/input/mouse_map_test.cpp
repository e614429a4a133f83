// The box in which the mouse places the map cursor: the screen less a band for edge
// panning, wider with a wide picture, under the horizon, one unit larger without
// edge panning.
#include "port/src/input/mouse_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MouseMapBox, EdgeBandWidthAndHorizon) {
    const struct {
        float scale;
        bool edge;
        float horizon;
        float x_max, top, y_min;
    } cases[] = {
        {1.0f, true, 1000.0f, 300.8f, 225.6f, -225.6f},       // 4:3: 3 percent of the width each side
        {0.75f, true, 1000.0f, 401.0667f, 225.6f, -225.6f},   // 16:9: the box widens with the picture
        {1.0f, true, 100.0f, 300.8f, 81.0f, -225.6f},         // the horizon keeps the top at 81
        {1.0f, false, 1000.0f, 321.0f, 241.0f, -241.0f},      // without edge panning nothing lies beyond
        {1.0f, false, 200.0f, 321.0f, 181.0f, -241.0f},
        {1.0f, true, std::nanf(""), 300.8f, 225.6f, -225.6f},  // no horizon on the screen
    };
    for (const auto& c : cases) {
        const MouseMapBox box = mouse_map_mouse_box(c.scale, c.edge, c.horizon);
        EXPECT_NEAR(box.x_max, c.x_max, 0.01f) << c.scale << " " << c.edge << " " << c.horizon;
        EXPECT_NEAR(box.top, c.top, 0.01f) << c.scale << " " << c.edge << " " << c.horizon;
        EXPECT_NEAR(box.y_min, c.y_min, 0.01f) << c.scale << " " << c.edge << " " << c.horizon;
    }
}

}  // namespace
