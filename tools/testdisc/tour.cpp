/*
 * Builds the tour's mission as a command list and puts it, the mission that follows and a flat
 * terrain into the disc content under fixed file names.
 */
#include "tools/testdisc/tour.h"

#include "tools/testdisc/story_mission.h"

namespace testdisc {

MissionSpec tour_mission() {
    MissionSpec m;
    // The commands' first numbers skip 2, the block end that entry A names; renumber them and both
    // entries must follow.
    m.entry_a = 2;
    m.entry_b = 7;
    // The engagement at (0, 0) relies on this unit standing there.
    m.placements = {{0, kTourOnMap, 0, 0, 0}};
    m.commands = {
        {0, 0, 12, {{2, 0}, {4, 1}}, {}},
        {1, kTourMarker, 0, {{2, kTourBriefingMode}}, {}},
        {3, kTourMarker, 0, {{2, kTourLoopMode}}, {}},
        {4, 0, 13, {}, {{2, 1}, {3, kTourFadeFrames}}},
        {5, 0, 25, {{2, kTourMapFrames}}, {}},
        {6, 0, 33, {{2, 0}, {4, 0}, {6, 50}, {12, 0}, {14, 0}}, {{10, 0}, {11, kTourArena}}},
        {7, 0, 39, {}, {{2, 1}}},
    };
    return m;
}

void add_tour_files(platform::dvd::disc_image::GcmContent& content) {
    put_disc_file(content, "a01.lsc", build_mission_script(tour_mission()));
    // The mission that the tour's unlocks, whose briefing holds the hub when the tour comes back.
    put_disc_file(content, "a02.lsc", build_mission_script(story_second_mission()));
    put_disc_file(content, "map000_map_000.dat", build_flat_terrain(0));
}

}  // namespace testdisc
