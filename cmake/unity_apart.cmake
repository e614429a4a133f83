# Test files that compile on their own, never in a unity batch: each includes an
# effect kit header that defines a name another kit's header defines too (the
# ring band struct, the spin, ring and streak constants), so two of them cannot
# share one translation unit. Paths are relative to the source tree's root.
set(unity_apart_tests
    tests/port/core/game/fxkit/fx_part_kit_test.cpp
    tests/port/core/game/fxkit/fx_ring_bands_test.cpp
    tests/port/core/game/fxkit/fx_spin_quads_test.cpp
    tests/port/core/game/fxkit/fx_streak_bursts_test.cpp)
list(TRANSFORM unity_apart_tests PREPEND ${TALVOR_UNITY_ROOT}/)
