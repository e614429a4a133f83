#include "tools/testdisc/tour.h"

namespace testdisc {

MissionSpec tour_mission() {
    MissionSpec m;
    m.entry_a = 2;
    m.entry_b = 6;
    m.placements = {{0, kTourOnMap, 0, 0, 0}};
    m.commands = {
        {0, 0, 12, {{2, 0}, {4, 1}}, {}},
        {1, kTourMarker, 0, {{2, kTourBriefingMode}}, {}},
        {3, kTourMarker, 0, {{2, kTourLoopMode}}, {}},
        {4, 0, 16, {}, {}},
        {5, 0, 33, {{2, 0}, {4, 0}, {6, 50}, {12, 0}, {14, 0}}, {{10, 0}, {11, kTourArena}}},
        {6, 0, 25, {{2, 30}}, {}},
    };
    return m;
}

void add_tour_files(platform::dvd::disc_image::GcmContent& content) {
    put_disc_file(content, "a01.lsc", build_mission_script(tour_mission()));
    put_disc_file(content, "map000_map_000.dat", build_flat_terrain(0));
}

}  // namespace testdisc
