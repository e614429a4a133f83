# What the effect modules and their test bench call besides themselves: the
# effect module table and work areas, the prim layer's records, the game's
# `rand` that the timeline modules draw from, the base library's vector and
# matrix maths, and the page mapping and panic of the OS layer.
set(effect_asan_sources
    ${game}/effect/effect_module_table.cpp
    ${game}/effect/effect_work.cpp
    ${game}/draw/gxstate_prim.cpp
    ${game}/state/game_rand.cpp
    ${TALVOR_ROOT}/port/core/src/sysbase/baselib/mtx.cpp
    ${TALVOR_ROOT}/platform/gx/matrix.cpp
    ${TALVOR_ROOT}/platform/os/os_pages.cpp
    ${TALVOR_ROOT}/platform/os/os_panic.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/prim_draw_inert.cpp
)
