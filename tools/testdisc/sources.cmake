# The test disc's sources, named once for its library and for the fuzz build's
# seed maker, which compiles them with its own sanitizers.
set(talvor_testdisc_sources test_disc.cpp sound_packs.cpp model_archive.cpp scenery.cpp arena_scenery.cpp
    arena_donors.cpp prop_scenery.cpp stage_ground.cpp selftest_data.cpp missions.cpp story_mission.cpp
    disc_missions.cpp system_textures.cpp tour.cpp monster_models.cpp opening_movie.cpp)
