// What the model slots need of the game around them when their load path is
// fuzzed alone: no disc reads, no port services, no monster, stage or arena
// records, and the game heap as the host's.
#include <cstdlib>

#include "platform/base/trace_channels.h"
#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/scene_archive.h"

ArenaDef game_arena_defs[kArenaCount];

DvdRequest* dvd_request_read(uint32_t, int32_t, const char*, void*, int32_t, int32_t, DvdRequestCallback, void*) {
    return nullptr;
}
int32_t dvd_set_hold(int32_t) { return 0; }
// The scenery tables' reads of the disc: there is none.
int32_t DVDOpenPath(const char*, DvdFileHandle*) { return 0; }
int32_t DVDCloseFile(DvdFileHandle*) { return 0; }
int32_t DVDReadSync(DvdFileHandle*, void*, int32_t, int32_t) { return -1; }
int32_t dvd_serve_one() { return 0; }
int32_t os_enable_interrupts() { return 0; }
int32_t os_restore_interrupts(int32_t flag) { return flag; }
uint8_t* game_arena_base() { return nullptr; }
void* os_heap_alloc(int32_t size) { return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr; }
void os_heap_free(void* block) { std::free(block); }

const PortServices& port_services() {
    static const PortServices none{};
    return none;
}

const MonsterDef* monster_def_get(int32_t) { return nullptr; }
int32_t model_monster_index(int32_t) { return -1; }
const ArenaDef* new_arena_def(int32_t) { return nullptr; }
StageDef* stage_record(int32_t) { return nullptr; }
int32_t scene_archive_offsets(const uint8_t*, size_t, int32_t, uint32_t*, char*, size_t) { return 0; }
void model_afterimages_clear() {}

void gx_array_stats(uint32_t* calls, uint32_t* missing) { *calls = *missing = 0; }
void gx_display_list_stats(uint32_t* calls, uint32_t* outside) { *calls = *outside = 0; }
void prim_stats(uint32_t* submitted, uint32_t* bad) { *submitted = *bad = 0; }
int32_t trace_level(int32_t) { return 0; }
