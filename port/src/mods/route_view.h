#pragma once
// The developer's view of the enemy routes over the map: every route of a bound
// unit as lines in window pixels, for the menu's overlay to draw. Main thread only.
#include <cstdint>

struct RouteViewLine {
    float x0, y0, x1, y1;
    uint32_t colour;  // 0xRRGGBBAA
    float width;
};

// PORT_ROUTE_VIEW (set to something other than empty or "0", read once) or the
// setting dev.route_view.
int routes_view_enabled();
// Whether a PORT_ROUTE_VIEW value (or none) turns the view on.
bool routes_view_switch_on(const char* value);
// The lines for a window of width x height in the display's aspect mode; the count
// written (lines past the capacity are dropped).
int32_t routes_view_lines(RouteViewLine* lines, int32_t capacity, float width, float height, int aspect);
