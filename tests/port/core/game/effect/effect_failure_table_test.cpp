// Every effect module with each texture it takes or looks up missing alone,
// against one table: the start refuses the effect (answer 5, no tick, and where
// the table gives its start order, the header reset, the points bound or not
// and the records after the one that misses its texture not set up), or it
// runs every record, each tick whole alike the run with every texture but that
// the missing one's prims are bare, or it leaves some records unstarted, their
// phase words ended over the whole attack and their prims gone, while the
// others run as they do beside them ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/fxkit/fx_work_header.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace effect_failure_table {

// A system texture in the lists below: kSystemTexture + its index.
constexpr int32_t kSystemTexture = test_support::kFxBenchSystemTexture;
// What a prim of the screen's copy shows on the bench.
constexpr int32_t kScreenCopy = test_support::kFxBenchScreenCopy;
// What an untextured prim shows.
constexpr int32_t kUntextured = -1;
// The work area's bytes before a refused start, and a word of them.
constexpr uint8_t kLeftover = 0xA5;
constexpr uint32_t kLeftoverWord = 0xA5A5A5A5u;

using test_support::FxBenchShown;

// A record that some missing texture leaves unstarted.
struct Record {
    const char* name;
    uint32_t phase_at;                // its phase word's offset in the work area
    std::vector<FxBenchShown> shows;  // the look of the prims it queues, with every texture there
};

// A texture whose absence leaves the records named unstarted.
struct PartStart {
    int32_t missing;
    std::vector<const char*> unstarted;
};

// How a start that refuses leaves the work area: the header reset or not, the
// points bound or not, and its records set up in order, each taking its
// textures; the one whose texture is missing ends the start, and the records
// after it are not set up (their first words stay as the area held them).
struct StartOrder {
    bool header_reset = false;  // a refused start has reset the header
    bool binds = false;         // a refused start has bound the points
    struct Step {
        uint32_t at;        // the record's first word in the work area; 0: not watched
        uint32_t textures;  // how many battle effect textures it takes
        uint32_t system_textures = 0;  // how many system textures, after those
        int32_t binds = -1;  // >= 0: a refusal here leaves the first this many binds made, whatever `binds` says
    };
    std::vector<Step> records;
};

struct ModuleFailures {
    const char* module;
    std::vector<int32_t> refused;  // each missing alone, the start answers 5 and no tick runs
    std::vector<int32_t> drawn;    // each missing alone, every record runs and draws
    std::vector<Record> records = {};
    std::vector<PartStart> part_starts = {};
    StartOrder refusing = {};  // without records: only the answer and the ticks are held
};

// The beam-and-burst modules: the beam part, then the burst part after it.
const StartOrder kChargedBeamStart = {true, true, {{780, 3}, {1224, 5}}};
const StartOrder kTripleBeamStart = {true, true, {{780, 3}, {1268, 5}}};
// The warp-beam modules: the silhouette behind the beam part first, then the beam part.
const StartOrder kWarpBeamStart = {true, true, {{1248, 1}, {780, 3}}};
// b004 sets up its parts before the header and the binds, and clears both
// parts before either starts.
const StartOrder kStreamBurstStart = {false, false, {{0, 3}, {0, 3}}};
// One record of four textures, set up before the header and the binds, a
// refusal returning at once (b008, b133 to b135); or after them (b156).
const StartOrder kOneRecordFirst = {false, false, {{0, 4}}};
const StartOrder kOneRecordAfterHeader = {true, true, {{0, 4}}};
// b170 and b171: their orb of five takes before the header and the binds, a refusal at once.
const StartOrder kOrbShotStart = {false, false, {{0, 5}}};
// b164: its warp, then only when that had its texture the whirl, then the header and the binds.
const StartOrder kWarpWhirlStart = {true, true, {{0, 1}, {0, 5}}};
// b151: its vortex, its warp, its reserve, each only when the ones before had
// their textures, then the header and the binds.
const StartOrder kVortexWarpStart = {true, true, {{0, 5}, {0, 1}, {0, 2}}};
// The bolt-splash specials: the header and its binds, then the bolt, the splash and the ring.
const StartOrder kBoltSplashStart = {true, true, {{780, 3}, {1332, 5}, {3276, 2}}};
// The specials that set up the header and its binds, then their records in
// order, each only when the ones before had their textures: a stream and its
// ring of sprites, a warp and its main part, or one part. They clear every
// record before the first starts, so that none runs on the slot's leftovers:
// a record not set up is held by its textures alone.
const StartOrder kStreamRingFour = {true, true, {{0, 4}, {0, 2}}};
const StartOrder kStreamRingThree = {true, true, {{0, 3}, {0, 2}}};
const StartOrder kWarpFirst = {true, true, {{0, 1}, {0, 6}}};
const StartOrder kHeaderThenFour = {true, true, {{0, 4}}};
const StartOrder kHeaderThenSix = {true, true, {{0, 6}}};
// The specials that save the camera and set up their one part before the
// header and the binds, and refuse at once.
const StartOrder kPartFirstFive = {false, false, {{0, 5}}};
const StartOrder kPartFirstThree = {false, false, {{0, 3}}};
// The specials that set up the header and its binds, then a record behind the
// main one (a blur, a glow or an echo of texture 23, or a vortex), and only when
// that had its textures the main one: a refusal leaves the main one as it was.
const StartOrder kBlurThenFour = {true, true, {{3528, 1}, {780, 4}}};         // z163, z181
const StartOrder kGlowThenAura = {true, true, {{1284, 1}, {780, 5}}};         // z257
const StartOrder kGlowThenVortex = {true, true, {{3844, 1}, {780, 5}}};       // z270
const StartOrder kVortexThenAura = {true, true, {{1284, 5}, {780, 5}}};       // z299
const StartOrder kEchoThenAura = {true, true, {{1984, 1}, {780, 6}}};         // z269
const StartOrder kBoltsBlurThenMain = {true, true, {{2916, 1}, {780, 4}}};    // z271
const StartOrder kFlamesBlurThenParts = {true, true, {{1552, 1}, {780, 5}}};  // z276, z278
// The ground auras: the header and its binds, the aura, then only when it had
// its textures the particle pair behind it.
const StartOrder kRingDomeStart = {true, true, {{780, 4}, {1316, 2}}};     // z261
const StartOrder kLightPillarStart = {true, true, {{780, 4}, {1380, 2}}};  // z273
// z164 and z182: the header and its binds, then the beam, the burst and the
// sparkles, each only when the ones before had their textures (all three cleared first).
const StartOrder kBeamStrikeStart = {true, true, {{0, 3}, {0, 5}, {0, 2}}};
// z171: its parts, every one filled whatever is missing, before the header and its binds.
const StartOrder kPairOrbsStart = {false, false, {{0, 7}}};
const StartOrder kHeaderThenFive = {true, true, {{0, 5}}};
// The modules of the part-based frame whose create call returns a refusal at
// once, before the header and the binds: one record, or two in order (b027's
// orb and motes, b048's silhouette and burst).
const StartOrder kPartFirstSix = {false, false, {{0, 6}}};
// b019 and z010: five battle effect textures and the digit sheet, before the header and the binds.
const StartOrder kClockFirst = {false, false, {{0, 5, 1}}};
const StartOrder kOrbThenMotes = {false, false, {{0, 6}, {0, 4}}};
const StartOrder kSilhouetteThenBurst = {false, false, {{0, 1}, {0, 4}}};
// b082: its burst, then its bone arcs, which bind their twelve points even when
// they refuse, then the header and its two binds.
const StartOrder kBurstThenArcs = {false, false, {{0, 4}, {0, 3, 0, 12}}};
// b031, b078 and b106 reset the header and bind first, then set up two records in order.
const StartOrder kHeaderThenFourAndTwo = {true, true, {{0, 4}, {0, 2}}};
const StartOrder kHeaderThenFiveAndFive = {true, true, {{0, 5}, {0, 5}}};
// b179: the header and its binds, then its texture 23, then only when it had it the warp part.
const StartOrder kAuxThenWarp = {true, true, {{0, 1}, {0, 5}}};
// The specials whose parts start in order, each only when the ones before had
// their textures, a refusal leaving the later ones as the area held them: before
// the header and its binds (z020, z034, z111), or after them (z009, z061, z088);
// z030 starts its header whatever its parts found.
const StartOrder kComboStart = {false, false, {{0, 7}}};
const StartOrder kVolleyThenGhost = {false, false, {{780, 6}, {5992, 1}}};
const StartOrder kFlowThenBloom = {false, false, {{780, 3}, {15000, 2}}};
const StartOrder kBoltsThenStreaks = {true, true, {{780, 3}, {2108, 1}}};
const StartOrder kBeamThenBurst = {true, true, {{780, 3}, {976, 5}}};
const StartOrder kShotImpactGather = {true, true, {{780, 4}, {1628, 5}, {6252, 2}}};

const std::vector<ModuleFailures>& module_failures() {
    static const std::vector<ModuleFailures> table = {
        // Basic attacks b000 to b018.
        {"b000", {49, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kChargedBeamStart},
        {"b002", {49, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kTripleBeamStart},
        {"b001", {}, {40},
         {{"volley", 808, {}}, {"gather", 10212, {{45}, {40}}}},
         {{5, {"gather"}}, {41, {"gather"}}, {1, {"gather"}}, {22, {"gather"}}, {45, {"gather"}}, {18, {"gather"}}}},
        {"b003", {}, {40},
         {{"volley", 808, {}}, {"gather", 10212, {{45}, {40}}}},
         {{5, {"gather"}}, {41, {"gather"}}, {1, {"gather"}}, {22, {"gather"}}, {45, {"gather"}}, {18, {"gather"}}}},
        {"b004", {46, 18, 40, 41, 7, 38}, {}, {}, {}, kStreamBurstStart},
        {"b005", {}, {46, 18, 40, 41, 7, 38}},
        {"b006", {}, {},
         {{"volley", 808, {}}, {"gather", 8128, {{45}, {40}}}},
         {{5, {"gather"}}, {40, {"gather"}}, {1, {"gather"}}, {22, {"gather"}}, {45, {"gather"}}, {18, {"gather"}}}},
        {"b013", {}, {40},
         {{"volley", 808, {}}, {"gather", 8128, {{45}, {40}}}},
         {{5, {"gather"}}, {41, {"gather"}}, {1, {"gather"}}, {22, {"gather"}}, {45, {"gather"}}, {18, {"gather"}}}},
        {"b007", {}, {46, 18, 1, 22, 40, 7, 38, 0}},
        {"b010", {}, {46, 18, 1, 22, 41, 7, 38, 0}},
        {"b011", {}, {46, 18, 1, 22, 41, 7, 38, 0}},
        {"b008", {1, 37, 36, 23}, {}, {}, {}, kOneRecordFirst},
        {"b009", {46, 42, 1, 18, 45}, {}, {}, {}, kPartFirstFive},
        {"b012", {}, {40, 41, 1, 45}},
        {"b015", {}, {0, 41, 1}},
        {"b016", {}, {46, 18, 40, 7, 38}},
        {"b017", {}, {38, 49, 37, 2, 46}},
        {"b018", {}, {49, 37, 2, 38}},
        // Basic attacks b019 to b036.
        {"b020", {}, {49, 37, 2, 38}},
        {"b021", {}, {49, 37, 2, 38}},
        {"b024", {}, {49, 37, 2, 38}},
        {"b019", {61, 37, 36, 60, 45, kSystemTexture + 6}, {}, {}, {}, kClockFirst},
        {"b025", {1, 37, 36, 57}, {}, {}, {}, kOneRecordFirst},
        {"b022", {}, {49, 18, 37, 38}},
        {"b023", {45, 40, 1, 36}, {}, {}, {}, kPartFirstFive},
        {"b026", {1, 37, 36, 57}, {}, {}, {}, kOneRecordFirst},
        {"b027", {45, 40, 1, 18, 36, 46}, {}, {}, {}, kOrbThenMotes},
        {"b028", {45, 40, 1, 36, 18}, {}, {}, {}, kPartFirstSix},
        {"b029", {}, {49, 37, 2, 38}},
        {"b030", {}, {49, 37, 2, 38}},
        {"b031", {46, 18, 1, 45, 40}, {}, {}, {}, kHeaderThenFourAndTwo},
        {"b032", {45, 40, 1, 36}, {}, {}, {}, kPartFirstFive},
        {"b034", {45, 40, 1, 36}, {}, {}, {}, kPartFirstFive},
        {"b033", {}, {41, 1, 45, 40}},
        {"b035", {}, {58},
         {{"orb", 840, {}}, {"aura", 10636, {{kScreenCopy}}}, {"spare", 10772, {}}},
         {{45, {"aura", "spare"}}, {40, {"aura", "spare"}}, {1, {"aura", "spare"}}, {36, {"aura", "spare"}}, {23, {"spare"}}}},
        {"b036", {}, {41, 1, 0}},
        // Basic attacks b037 to b096.
        {"b037", {}, {49, 44}},
        {"b038", {}, {41, 1, 0}},
        {"b040", {1, 37, 36, 57}, {}, {}, {}, kOneRecordFirst},
        {"b042", {}, {40, 41, 1, 45}},
        {"b043", {}, {40, 41, 1, 45}},
        {"b045", {}, {40, 41}},
        {"b046", {}, {49, 37, 2, 38}},
        {"b048", {23, 1, 37, 36}, {}, {}, {}, kSilhouetteThenBurst},
        {"b073", {}, {45, 40}},
        {"b078", {59, 37, 1, 43, 18, 45, 40, 36}, {}, {}, {}, kHeaderThenFiveAndFive},
        {"b079", {}, {46, 42, 1, 18, 45}},
        {"b082", {1, 37, 36, 23, 49, 17}, {}, {}, {}, kBurstThenArcs},
        {"b084", {}, {41, 45, 1}},
        {"b085", {}, {22, 23, 40}},
        {"b087", {}, {49, 37, 2, 38}},
        {"b089", {}, {49, 37, 2, 38}},
        {"b088", {}, {46, 18, 40, 7, 38}},
        {"b091", {}, {46, 18, 1, 41, 7, 38, 40}},
        {"b093", {}, {40, 18, 1, 41, 7, 38}},
        {"b092", {45, 40, 1, 36}, {}, {}, {}, kPartFirstFive},
        {"b096", {}, {58},
         {{"orb", 840, {}}, {"echo", 2208, {{kScreenCopy, 0x41896378}}}, {"dormant", 2344, {}}},
         {{45, {"echo", "dormant"}}, {40, {"echo", "dormant"}}, {1, {"echo", "dormant"}}, {36, {"echo", "dormant"}},
          {23, {"dormant"}}}},
        // Basic attacks b098 to b125.
        {"b098", {}, {49, 37, 2, 38}},
        {"b101", {}, {49, 37, 2, 38}},
        {"b099", {1, 37, 65, 23}, {}, {}, {}, kOneRecordFirst},
        {"b100", {1, 37, 36, 23}, {}, {}, {}, kOneRecordFirst},
        {"b102", {}, {46, 41, 1, 0, 45}},
        {"b105", {}, {41, 8, 0}},
        {"b106", {42, 37, 1, 43, 18, 45, 40, 36}, {}, {}, {}, kHeaderThenFiveAndFive},
        {"b107", {}, {46, 40, 1, 45}},
        {"b110", {}, {46, 18, 1, 41, 7, 38}},
        {"b114", {}, {49, 37, 44}},
        {"b116", {}, {49, 37, 44}},
        {"b115", {}, {5, 41, 1, 22, 45}},
        {"b117", {}, {49, 37, 44, 18, 1}},
        {"b118", {}, {49, 37, 44, 18, 1}},
        {"b119", {}, {41, 45, 1}},
        {"b121", {}, {49, 37, 38}},
        {"b123", {}, {5, 40, 45, 46, 41, 1, 22}},
        {"b124", {}, {5, 41, 1, 22, 45}},
        {"b125", {}, {37, 40},
         {{"comet", 856, {}}, {"haze", 10280, {{kScreenCopy}, {37}, {18}, {40}}}},
         {{5, {"haze"}}, {41, {"haze"}}, {1, {"haze"}}, {22, {"haze"}}, {45, {"haze"}}, {18, {"haze"}}}},
        {"b122", {}, {46, 18, 40, 7, 38}},
        // Basic attacks b126 to b152.
        {"b130", {23, 49, 37, 2}, {}, {}, {}, kWarpBeamStart},
        {"b128", {}, {46, 41, 1, 22, 45}},
        {"b129", {}, {5, 40, 45}},
        {"b132", {}, {5, 40, 45}},
        {"b126", {}, {5, 41, 1, 22, 45}},
        {"b140", {}, {49, 37, 44}},
        {"b127", {}, {40},
         {{"comet", 856, {}}, {"ring", 10260, {{45}, {40}}}},
         {{5, {"ring"}}, {41, {"ring"}}, {1, {"ring"}}, {22, {"ring"}}, {45, {"ring"}}, {18, {"ring"}}}},
        {"b133", {1, 37, 36, 23}, {}, {}, {}, kOneRecordFirst},
        {"b134", {1, 37, 36, 23}, {}, {}, {}, kOneRecordFirst},
        {"b135", {1, 37, 36, 23}, {}, {}, {}, kOneRecordFirst},
        {"b136", {}, {41, 1, 0}},
        {"b139", {}, {40, 41, 1, 45}},
        {"b137", {}, {49, 37, 36, 17}},
        {"b141", {}, {19, 44}},
        {"b142", {}, {49, 37, 44}},
        {"b146", {}, {46, 41, 1, 22, 45, 40}},
        {"b147", {}, {46, 18, 1, 41, 7, 38, 40}},
        {"b149", {23, 18, 37, 2}, {}, {}, {}, kWarpBeamStart},
        {"b150", {}, {18, 41, 40}},
        {"b151", {45, 40, 1, 36, 23}, {58}, {}, {}, kVortexWarpStart},
        {"b152", {}, {42, 37, 2, 38}},
        // Basic attacks b153 to b182.
        {"b162", {18, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kChargedBeamStart},
        {"b163", {18, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kChargedBeamStart},
        {"b172", {49, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kChargedBeamStart},
        {"b173", {49, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kChargedBeamStart},
        {"b153", {}, {49, 37, 2, 38}},
        {"b158", {}, {49, 37, 2, 38}},
        {"b156", {1, 37, 65, 23}, {}, {}, {}, kOneRecordAfterHeader},
        {"b157", {23, 18, 37, 2}, {}, {}, {}, kWarpBeamStart},
        {"b164", {23}, {59, 37, 1, 43, 18}, {}, {}, kWarpWhirlStart},
        {"b170", {45, 40, 1, 36}, {}, {}, {}, kOrbShotStart},
        {"b171", {45, 40, 1, 36}, {}, {}, {}, kOrbShotStart},
        {"b178", {37, 18, 58, 45, 36, 1}, {}, {}, {}, kHeaderThenSix},
        {"b179", {23, 37, 18, 58, 45, 36}, {}, {}, {}, kAuxThenWarp},
        {"b175", {}, {49, 37, 2, 38}},
        {"b181", {18, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kChargedBeamStart},
        {"b182", {18, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kChargedBeamStart},
        // Timeline effects b014 to b062.
        {"b014", {}, {43, 38, 45, 59, 18}},
        {"b039", {}, {43, 38, 45, 1}},
        {"b058", {}, {43, 38, 45, 1}},
        {"b041", {}, {43, 38, 45}},
        {"b044", {}, {43, 38, 45, 54, 1}},
        {"b047", {}, {43, 58, 38, 50, 0, 47, 18, 1}},
        {"b049", {}, {43, 58, 38, 7, 0, 6, 1}},
        {"b050", {}, {59, 58, 38, 7, 0, 18, 1}},
        {"b051", {}, {43, 37, 45, 1, 22, 23, 24}},
        {"b062", {}, {43, 37, 45, 1, 22, 23, 24}},
        {"b052", {}, {43, 7, 45, 1, 38}},
        {"b053", {}, {43, 38, 45, 54, 1}},
        {"b060", {}, {43, 7, 45, 1, 38}},
        {"b054", {}, {43, 7, 45, 1}},
        {"b055", {}, {43, 38, 45, 1}},
        {"b056", {}, {43, 38, 45, 1}},
        {"b061", {}, {43, 38, 45, 1}},
        {"b057", {}, {43, 7, 45, 56, 1}},
        {"b059", {}, {43, 38, 45, 20, 18}},
        // Timeline effects b063 to b090.
        {"b063", {}, {43, 38, 45, 1}},
        {"b065", {}, {43, 38, 45, 1}},
        {"b068", {}, {43, 38, 45, 1}},
        {"b071", {}, {43, 38, 45, 1}},
        {"b066", {}, {43, 0, 38, 7, 1}},
        {"b064", {}, {43, 7, 45, 1, 38}},
        {"b067", {}, {43, 37, 45, 1, 22, 23, 24}},
        {"b069", {}, {43, 38, 45, 1}},
        {"b070", {}, {43, 38, 45, 52, 8, 6, 22, 23, 24, 1}},
        {"b072", {}, {43, 37, 45, 56, 22, 23, 24, 1, 55}},
        {"b074", {}, {43, 38, 45, 1}},
        {"b075", {}, {43, 38, 45}},
        {"b076", {}, {43, 38, 45, 54, 1}},
        {"b077", {}, {43, 38, 45, 54, 1}},
        {"b080", {}, {43, 38, 45}},
        {"b081", {}, {43, 38, 45}},
        {"b083", {}, {43, 38, 45, 54, 1}},
        {"b086", {}, {43, 38, 45}},
        {"b090", {}, {43, 7, 45, 25, 1}},
        // Timeline effects b094 to b155.
        {"b094", {}, {43, 38, 45, 54, 1}},
        {"b095", {}, {43, 38, 45, 54, 1}},
        {"b097", {}, {43, 38, 45, 1, 2}},
        {"b103", {}, {43, 7, 45, 1, 38}},
        {"b104", {}, {43, 38, 45, 1}},
        {"b108", {}, {43, 38, 45, 54, 1}},
        {"b109", {}, {43, 38, 45, 54, 1}},
        {"b111", {}, {43, 38, 45, 56, 1}},
        {"b112", {}, {43, 38, 45, 54, 1}},
        {"b113", {}, {43, 38, 45, 54, 1}},
        {"b120", {}, {0, 38, 45, 52, 7, 1, 37}},
        {"b131", {}, {43, 38, 45}},
        {"b138", {}, {43, 38, 45, 2}},
        {"b143", {}, {43, 38, 45, 59, 18, 52, 19}},
        {"b144", {}, {43, 38, 45, 54, 1}},
        {"b145", {}, {43, 38, 45, 52, 1}},
        {"b148", {}, {43, 7, 45, 1, 38}},
        {"b154", {}, {43, 38, 45, 1}},
        {"b155", {}, {43, 38, 45, 1}},
        // Timeline effects b159 to b180 and z008 to z180.
        {"b159", {}, {43, 38, 45, 5, 52, 8, 1}},
        {"b160", {}, {43, 38, 45, 52, 8, 49, 1}},
        {"b161", {}, {37, 8, 47, 2}},
        {"z162", {}, {43, 38, 45, 54}},
        {"z175", {}, {7, 2, 18, 56, 1, 37, 58}},
        {"b165", {}, {43, 38, 45, 52, 1}},
        {"b166", {}, {43, 38, 45, 59, 18}},
        {"b167", {}, {43, 38, 45, 54}},
        {"b168", {}, {43, 38, 45, 54}},
        {"b169", {}, {43, 38, 45, 54}},
        {"b174", {}, {43, 0, 38, 7, 1}},
        {"b176", {}, {43, 38, 45, 54, 1}},
        {"b177", {}, {47, 38, 45, 54, 1, 2, 58}},
        {"b180", {}, {43, 38, 45, 54, 1}},
        {"z180", {}, {7, 38, 45, 54, 1}},
        {"z008", {}, {43, 38, 45, 52, 8, 11, 22, 23, 24, 62}},
        {"z098", {}, {43, 38, 45, 58}},
        // Takes none at its start; its cut-ins look theirs up while they run.
        {"z168", {}, {2, 62, 63}},
        // Special attacks z009 to z068.
        {"z009", {46, 18, 1}, {}, {}, {}, kHeaderThenFour},
        {"z010", {61, 37, 36, 60, 45, kSystemTexture + 6}, {}, {}, {}, kClockFirst},
        {"z020", {45, 40, 58, 37, 36, 18}, {62}, {}, {}, kComboStart},
        {"z030", {46, 18, 1, 22, 45, 40, 36}, {}, {}, {}, kShotImpactGather},
        {"z034", {5, 40, 1, 22, 45, 18, 23}, {}, {}, {}, kVolleyThenGhost},
        {"z037", {18, 1, 45, 40}, {}, {}, {}, kStreamRingFour},
        {"z048", {40, 45}, {}, {}, {}, kStreamRingFour},
        {"z047", {46, 18, 1, 45, 40}, {}, {}, {}, kStreamRingFour},
        {"z039", {}, {0, 41, 1}},
        {"z042", {21, 44, 18, 40}, {}, {}, {}, kHeaderThenSix},
        {"z061", {49, 37, 2, 38}, {}, {}, {}, kBoltsThenStreaks},
        {"z064", {18, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kBoltSplashStart},
        {"z068", {18, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kBoltSplashStart},

        // Special attacks z069 to z154.
        {"z069", {23, 21, 37, 58, 43, 18}, {}, {}, {}, kWarpFirst},
        {"z071", {46, 18, 1, 45, 40}, {}, {}, {}, kStreamRingFour},
        {"z075", {}, {},
         {{"projectile", 812, {}}, {"eruption", 1476, {{45}, {40}, {1}, {18}, {36}}}, {"ring", 5920, {{45}, {40}}}},
         {{46, {"eruption", "ring"}}, {18, {"eruption", "ring"}}, {1, {"eruption", "ring"}}, {22, {"eruption", "ring"}}, {45, {"ring"}}, {40, {"ring"}}, {36, {"ring"}}}},
        {"z150", {}, {},
         {{"projectile", 812, {}}, {"eruption", 1476, {{45}, {40}, {1}, {18}, {36}}}, {"ring", 5920, {{45}, {40}}}},
         {{46, {"eruption", "ring"}}, {18, {"eruption", "ring"}}, {1, {"eruption", "ring"}}, {22, {"eruption", "ring"}}, {45, {"ring"}}, {40, {"ring"}}, {36, {"ring"}}}},
        {"z088", {49, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kBeamThenBurst},
        {"z094", {46, 40, 1, 22, 45}, {}, {}, {}, kPartFirstFive},
        {"z097", {1, 45, 40}, {}, {}, {}, kStreamRingThree},
        {"z149", {40, 1, 45}, {}, {}, {}, kStreamRingThree},
        {"z110", {1, 37, 36, 23}, {}, {}, {}, kHeaderThenFour},
        {"z111", {20, 44}, {}, {}, {}, kFlowThenBloom},
        {"z121", {23, 42, 37, 58, 43, 18}, {}, {}, {}, kWarpFirst},
        {"z132", {}, {45, 40, 18},
         {{"arc", 1604, {}}, {"beam", 904, {{kScreenCopy}, {kUntextured}, {45}, {40}, {1}, {36}, {18}}}},
         {{1, {"beam"}}, {37, {"beam"}}, {36, {"beam"}}, {23, {"beam"}}}},
        {"z151", {5, 40, 45}, {}, {}, {}, kPartFirstThree},
        {"z154", {18, 37, 2, 45, 40, 1, 36}, {}, {}, {}, kBoltSplashStart},
        // Special attacks z163 to z310.
        {"z163", {23, 1, 37, 65}, {}, {}, {}, kBlurThenFour},
        {"z181", {23, 1, 37, 65}, {}, {}, {}, kBlurThenFour},
        {"z164", {49, 37, 2, 45, 40, 1, 36}, {18}, {}, {}, kBeamStrikeStart},
        {"z182", {49, 37, 2, 45, 40, 1, 36}, {18}, {}, {}, kBeamStrikeStart},
        {"z171", {45, 40, 37, 36, 63}, {62}, {}, {}, kPairOrbsStart},
        {"z257", {23, 45, 58, 1, 36}, {}, {}, {}, kGlowThenAura},
        {"z270", {23, 45, 40, 1, 36}, {}, {}, {}, kGlowThenVortex},
        {"z299", {45, 40, 1, 36, 58}, {}, {}, {}, kVortexThenAura},
        {"z261", {4, 58, 45, 7, 37}, {}, {}, {}, kRingDomeStart},
        {"z273", {37, 58, 45, 7}, {}, {}, {}, kLightPillarStart},
        {"z267", {46, 37, 1, 18, 45}, {}, {}, {}, kHeaderThenFive},
        {"z298", {23, 37, 40, 45}, {}, {}, {}, kHeaderThenFour},
        {"z269", {23, 45, 49, 1, 43, 36, 18}, {}, {}, {}, kEchoThenAura},
        {"z271", {23, 1, 37, 36}, {}, {}, {}, kBoltsBlurThenMain},
        {"z276", {23, 45, 40, 1, 18, 36}, {}, {}, {}, kFlamesBlurThenParts},
        {"z278", {23, 45, 40, 1, 18, 36}, {}, {}, {}, kFlamesBlurThenParts},
        // Its one black rectangle takes and looks up no texture.
        {"z310", {}, {}},
    };
    return table;
}

const EffectModuleDef& module_named(const char* name) {
    const int32_t kind = name[0] == 'z' ? kEffectKindSpecial : kEffectKindBasic;
    const EffectModuleDef* module = effect_module_find(kind, std::stoi(name + 1));
    if (module == nullptr) ADD_FAILURE() << "no module " << name;
    return module != nullptr ? *module : *effect_stub_module();
}

test_support::FxBenchOptions options_without(int32_t texture, const std::vector<uint32_t>& phases) {
    test_support::FxBenchOptions options;
    options.keep_tick_lines = false;
    options.keep_line_hashes = true;
    options.watched_words = phases;
    if (texture >= kSystemTexture) {
        options.missing_system_textures = {texture - kSystemTexture};
    } else if (texture >= 0) {
        options.missing_textures = {texture};
    }
    return options;
}

std::string texture_name(int32_t texture) {
    return texture >= kSystemTexture ? "system texture " + std::to_string(texture - kSystemTexture)
                                     : "texture " + std::to_string(texture);
}

// Parameterised tests name a module's failures by the module.
void PrintTo(const ModuleFailures& m, std::ostream* out) { *out << m.module; }

class EffectFailureTable : public testing::TestWithParam<ModuleFailures> {};

TEST_P(EffectFailureTable, EachTextureMissingAloneStartsAndDrawsTheRecordsItShould) {
    const ModuleFailures& m = GetParam();
    const EffectModuleDef& module = module_named(m.module);
    std::vector<uint32_t> phases;
    std::map<std::string, size_t> record_at;
    for (const Record& r : m.records) {
        record_at[r.name] = phases.size();
        phases.push_back(r.phase_at);
    }
    const test_support::FxBenchRun full = test_support::fx_bench_run(module, options_without(-1, phases));
    ASSERT_EQ(full.start_result, 0) << m.module << " with every texture";
    for (const uint32_t phase : full.start_words) ASSERT_LT(phase, uint32_t{kEffectPhaseEnded}) << m.module;

    // Every texture the start takes or a tick looks up has its row.
    std::set<int32_t> taken(full.textures.begin(), full.textures.end());
    for (const int32_t index : full.system_textures) taken.insert(kSystemTexture + index);
    taken.insert(full.looked_up.begin(), full.looked_up.end());
    std::set<int32_t> rows(m.refused.begin(), m.refused.end());
    rows.insert(m.drawn.begin(), m.drawn.end());
    for (const PartStart& s : m.part_starts) rows.insert(s.missing);
    EXPECT_EQ(rows, taken) << m.module << ": the textures of the rows and those the start takes or a tick looks up";

    for (const int32_t texture : m.refused) {
        const std::string what = std::string(m.module) + " without " + texture_name(texture);
        // The header's frame and end state, then each record's first word.
        std::vector<uint32_t> words = {offsetof(EffectWorkHeader, frame), offsetof(EffectWorkHeader, end_state)};
        for (const StartOrder::Step& r : m.refusing.records) words.push_back(r.at);
        test_support::FxBenchOptions options = options_without(texture, words);
        options.max_ticks = 1;
        options.fill = kLeftover;
        const test_support::FxBenchRun run = test_support::fx_bench_run(module, options);
        EXPECT_EQ(run.start_result, kEffectAnswerFinished) << what;
        EXPECT_TRUE(run.ticks.empty()) << what;
        if (m.refusing.records.empty()) continue;
        const uint32_t header_due = m.refusing.header_reset ? 0u : kLeftoverWord;
        EXPECT_EQ(run.start_words[0], header_due) << what << ": the frame after the start";
        EXPECT_EQ(run.start_words[1], header_due) << what << ": the end state after the start";
        // The record that takes the texture first ends the start.
        const bool system = texture >= kSystemTexture;
        const std::vector<int32_t>& kind = system ? full.system_textures : full.textures;
        const int32_t index = system ? texture - kSystemTexture : texture;
        size_t takes = 0, takes_system = 0, failing = m.refusing.records.size();
        for (size_t r = 0; r < m.refusing.records.size() && failing == m.refusing.records.size(); ++r) {
            const size_t from = system ? takes_system : takes;
            takes += m.refusing.records[r].textures;
            takes_system += m.refusing.records[r].system_textures;
            const size_t to = system ? takes_system : takes;
            if (takes > full.textures.size() || takes_system > full.system_textures.size()) break;
            const auto end = kind.begin() + static_cast<std::ptrdiff_t>(to);
            if (std::find(kind.begin() + static_cast<std::ptrdiff_t>(from), end, index) != end) failing = r;
        }
        ASSERT_LT(failing, m.refusing.records.size()) << what << ": no record takes it";
        const int32_t binds_left = m.refusing.records[failing].binds;
        const std::vector<std::string> binds_due =
            binds_left >= 0 ? std::vector<std::string>(full.binds.begin(),
                                                       full.binds.begin() + std::min<std::ptrdiff_t>(
                                                                                binds_left, std::ssize(full.binds)))
                            : m.refusing.binds ? full.binds : std::vector<std::string>{};
        EXPECT_EQ(run.binds, binds_due) << what << ": the binds";
        EXPECT_EQ(run.textures, std::vector<int32_t>(full.textures.begin(),
                                                     full.textures.begin() + static_cast<std::ptrdiff_t>(takes)))
            << what << ": the textures taken before the start refuses";
        EXPECT_EQ(run.system_textures,
                  std::vector<int32_t>(full.system_textures.begin(),
                                       full.system_textures.begin() + static_cast<std::ptrdiff_t>(takes_system)))
            << what << ": the system textures taken before the start refuses";
        for (size_t r = failing + 1; r < m.refusing.records.size(); ++r) {
            if (m.refusing.records[r].at == 0) continue;
            EXPECT_EQ(run.start_words[2 + r], kLeftoverWord) << what << ": the record at " << m.refusing.records[r].at
                                                             << " is set up";
        }
    }

    // The runs with every texture beside some records ended, one for each set of them.
    std::map<std::vector<uint32_t>, test_support::FxBenchRun> references;
    std::vector<PartStart> starts = m.part_starts;
    for (const int32_t texture : m.drawn) starts.push_back({texture, {}});
    for (const PartStart& s : starts) {
        const std::string what = std::string(m.module) + " without " + texture_name(s.missing);
        const test_support::FxBenchRun run = test_support::fx_bench_run(module, options_without(s.missing, phases));
        std::vector<uint32_t> due = full.start_words;
        std::vector<FxBenchShown> dropped;
        std::vector<uint32_t> ended;
        for (const char* name : s.unstarted) {
            const auto at = record_at.find(name);
            ASSERT_NE(at, record_at.end()) << what << ": no record " << name;
            due[at->second] = kEffectPhaseEnded;
            ended.push_back(m.records[at->second].phase_at);
            dropped.insert(dropped.end(), m.records[at->second].shows.begin(), m.records[at->second].shows.end());
        }
        EXPECT_EQ(run.start_words, due) << what << ": the records' phases after the start";
        // An unstarted record stays ended over the whole attack.
        for (size_t t = 0; t < run.ticks.size(); ++t) {
            for (size_t r = 0; r < due.size(); ++r) {
                if (due[r] != kEffectPhaseEnded) continue;
                ASSERT_EQ(run.ticks[t].words[r], uint32_t{kEffectPhaseEnded})
                    << what << ": " << m.records[r].name << " on tick " << t;
            }
        }
        EXPECT_TRUE(test_support::fx_bench_draws_without(full, run, s.missing, dropped)) << what;
        if (ended.empty()) continue;
        // The records that run draw as they do with every texture beside the
        // unstarted ones ended, the missing texture's prims bare: none of them
        // drops its own prims with the texture, though an unstarted one shows it too.
        auto reference = references.find(ended);
        if (reference == references.end()) {
            test_support::FxBenchOptions beside = options_without(-1, phases);
            beside.ended_words = ended;
            reference = references.emplace(ended, test_support::fx_bench_run(module, beside)).first;
        }
        EXPECT_TRUE(test_support::fx_bench_draws_without(reference->second, run, s.missing))
            << what << ", beside the unstarted";
    }
}

std::string name_of(const testing::TestParamInfo<ModuleFailures>& info) { return info.param.module; }

INSTANTIATE_TEST_SUITE_P(Modules, EffectFailureTable, testing::ValuesIn(module_failures()), name_of);

}  // namespace effect_failure_table
