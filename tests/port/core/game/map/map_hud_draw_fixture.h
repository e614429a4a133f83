#pragma once
// The map's field with a drawing layer under it: every asset a window asks for
// exists, the messages 100..2700 name themselves when drawn, and draw() answers
// what one call queued.
#include <functional>

#include "port/core/src/game/map/map_hud.h"
#include "tests/port/core/game/draw/drawn_items.h"
#include "tests/port/core/game/map/map_field_fixture.h"

class MapHudDraw : public MapField {
public:
    static constexpr int32_t kFirstMarked = 100, kLastMarked = 2700;
    void SetUp() override {
        MapField::SetUp();
        layer_.begin();
        draw_set_asset_source(drawn::any_asset);
        textbank_install();
        text_init();
        drawn::mark_messages(kFirstMarked, kLastMarked);
        map_hud_setup();
    }
    void TearDown() override {
        layer_.end();
        textbank_install();  // the marked messages end with the test
        text_init();
    }
    drawn::Items draw(const std::function<void()>& step) {
        PrimRecorder rec;
        step();
        return drawn::read(PrimRecorder::prims());
    }

private:
    DrawLayer layer_;
};
