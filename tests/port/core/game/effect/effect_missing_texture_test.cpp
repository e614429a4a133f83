// Every module whose start checks its textures, against one table: each
// checked texture missing alone refuses the start (answer 5, no tick), the
// textures a module takes without checking do not, and a refused start has
// bound its attachment points or not, by where the check stands in the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace effect_missing_texture {

// A system texture in the lists below: kSystemTexture + its index.
constexpr int32_t kSystemTexture = 128;

// Whether a refused start has bound its attachment points.
enum class BindsOnRefusal { none, made };

// One row of expectations for a module's start. The binds value holds for every texture in the
// row's checked list, so a module whose checks stand on both sides of its binding needs more than
// one row, as b082 has.
struct TextureRefusal {
    const char* module;
    // Numbers below kSystemTexture are plain textures and the rest are system ones: kSystemTexture
    // + 6 is stored as 134 and means system texture 6.
    std::vector<int32_t> checked;    // each one missing alone refuses the start
    std::vector<int32_t> unchecked;  // taken at the start, yet missing does not refuse it
    BindsOnRefusal binds;
};

using B = BindsOnRefusal;

// The table is built on the first call and kept for the rest of the run, so the reference and the
// rows in it stay valid for the caller. The order of numbers inside a list has no effect, since
// each texture is taken away by itself. In b082's second row, texture 49 is the only one missing,
// so the burst check passes and the arc part refuses after it has bound its points.
const std::vector<TextureRefusal>& texture_refusals() {
    static const std::vector<TextureRefusal> table = {
        // Basic attacks.
        {"b000", {49, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"b002", {49, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"b004", {46, 18, 40, 41, 7, 38}, {}, B::none},
        {"b008", {1, 37, 36, 23}, {}, B::none},
        {"b009", {46, 42, 1, 18, 45}, {}, B::none},
        {"b019", {61, 37, 36, 60, 45, kSystemTexture + 6}, {}, B::none},
        {"b023", {45, 40, 1, 36}, {}, B::none},
        {"b025", {1, 37, 36, 57}, {}, B::none},
        {"b026", {1, 37, 36, 57}, {}, B::none},
        {"b027", {45, 40, 1, 18, 36, 46}, {}, B::none},
        {"b028", {45, 40, 1, 36, 18}, {}, B::none},
        {"b031", {46, 18, 1, 45, 40}, {}, B::made},
        {"b032", {45, 40, 1, 36}, {}, B::none},
        {"b034", {45, 40, 1, 36}, {}, B::none},
        {"b040", {1, 37, 36, 57}, {}, B::none},
        {"b048", {23, 1, 37, 36}, {}, B::none},
        {"b078", {59, 37, 1, 43, 18, 45, 40, 36}, {}, B::made},
        {"b082", {1, 37, 36, 23}, {}, B::none},  // the burst part, checked first
        {"b082", {49, 17}, {}, B::made},         // the arc part, which binds its points whatever it finds
        {"b092", {45, 40, 1, 36}, {}, B::none},
        {"b099", {1, 37, 65, 23}, {}, B::none},
        {"b100", {1, 37, 36, 23}, {}, B::none},
        {"b106", {42, 37, 1, 43, 18, 45, 40, 36}, {}, B::made},
        {"b130", {23, 49, 37, 2}, {}, B::made},
        {"b133", {1, 37, 36, 23}, {}, B::none},
        {"b134", {1, 37, 36, 23}, {}, B::none},
        {"b135", {1, 37, 36, 23}, {}, B::none},
        {"b149", {23, 18, 37, 2}, {}, B::made},
        {"b151", {45, 40, 1, 36, 23}, {58}, B::made},
        {"b156", {1, 37, 65, 23}, {}, B::made},
        {"b157", {23, 18, 37, 2}, {}, B::made},
        {"b162", {18, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"b163", {18, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"b164", {23}, {59, 37, 1, 43, 18}, B::made},
        {"b170", {45, 40, 1, 36}, {}, B::none},
        {"b171", {45, 40, 1, 36}, {}, B::none},
        {"b172", {49, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"b173", {49, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"b178", {37, 18, 58, 45, 36, 1}, {}, B::made},
        {"b179", {23, 37, 18, 58, 45, 36}, {}, B::made},
        {"b181", {18, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"b182", {18, 37, 2, 45, 40, 1, 36}, {}, B::made},
        // Special attacks.
        {"z009", {46, 18, 1}, {}, B::made},
        {"z010", {61, 37, 36, 60, 45, kSystemTexture + 6}, {}, B::none},
        {"z020", {45, 40, 58, 37, 36, 18}, {62}, B::none},
        {"z030", {46, 18, 1, 22, 45, 40, 36}, {}, B::made},
        {"z034", {5, 40, 1, 22, 45, 18, 23}, {}, B::none},
        {"z037", {18, 1, 45, 40}, {}, B::made},
        {"z042", {21, 44, 18, 40}, {}, B::made},
        {"z047", {46, 18, 1, 45, 40}, {}, B::made},
        {"z048", {40, 45}, {}, B::made},
        {"z061", {49, 37, 2, 38}, {}, B::made},
        {"z064", {18, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"z068", {18, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"z069", {23, 21, 37, 58, 43, 18}, {}, B::made},
        {"z071", {46, 18, 1, 45, 40}, {}, B::made},
        {"z088", {49, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"z094", {46, 40, 1, 22, 45}, {}, B::none},
        {"z097", {1, 45, 40}, {}, B::made},
        {"z110", {1, 37, 36, 23}, {}, B::made},
        {"z111", {20, 44}, {}, B::none},
        {"z121", {23, 42, 37, 58, 43, 18}, {}, B::made},
        {"z149", {40, 1, 45}, {}, B::made},
        {"z151", {5, 40, 45}, {}, B::none},
        {"z154", {18, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"z163", {23, 1, 37, 65}, {}, B::made},
        {"z164", {49, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"z171", {45, 40, 37, 36, 63}, {62}, B::none},
        {"z181", {23, 1, 37, 65}, {}, B::made},
        {"z182", {49, 37, 2, 45, 40, 1, 36}, {}, B::made},
        {"z257", {23, 45, 58, 1, 36}, {}, B::made},
        {"z261", {4, 58, 45, 7, 37}, {}, B::made},
        {"z267", {46, 37, 1, 18, 45}, {}, B::made},
        {"z269", {23, 45, 49, 1, 43, 36, 18}, {}, B::made},
        {"z270", {23, 45, 40, 1, 36}, {}, B::made},
        {"z271", {23, 1, 37, 36}, {}, B::made},
        {"z273", {37, 58, 45, 7}, {}, B::made},
        {"z276", {23, 45, 40, 1, 18, 36}, {}, B::made},
        {"z278", {23, 45, 40, 1, 18, 36}, {}, B::made},
        {"z298", {23, 37, 40, 45}, {}, B::made},
        {"z299", {45, 40, 1, 36, 58}, {}, B::made},
    };
    return table;
}

// The first letter picks the kind, z for special and anything else for basic, and the digits after
// it are read as a decimal index: "b082" is basic 82 and "z009" is special 9. A name without
// digits would make std::stoi throw. The result can be null when the lookup finds no module, so
// the caller has to check it.
const EffectModuleDef* module_named(const char* name) {
    const int32_t kind = name[0] == 'z' ? kEffectKindSpecial : kEffectKindBasic;
    return effect_module_find(kind, std::stoi(name + 1));
}

// One tick is enough to tell a start that went on from one that was refused.
test_support::FxBenchRun run_without(const EffectModuleDef& module, int32_t texture) {
    // Options are made afresh for each run, so a texture left out in one run is not still missing
    // in the next.
    test_support::FxBenchOptions options;
    options.max_ticks = 1;
    // The test only asks whether a tick ran, not what it printed.
    options.keep_tick_lines = false;
    // The two kinds are left out through separate lists, and the system list wants the bare index:
    // 134 goes in as 6, while 49 goes unchanged into the plain list. Each list gets a single
    // entry, which is what makes the texture missing alone.
    if (texture >= kSystemTexture) {
        options.missing_system_textures = {texture - kSystemTexture};
    } else {
        options.missing_textures = {texture};
    }
    return test_support::fx_bench_run(module, options);
}

// Turns the table's number back into words for the failure message, with the same split at
// kSystemTexture as the run uses, so 134 reads "system texture 6".
std::string texture_name(int32_t texture) {
    return texture >= kSystemTexture ? "system texture " + std::to_string(texture - kSystemTexture)
                                     : "texture " + std::to_string(texture);
}

// Runs a module once for each texture named in its row. Textures in neither list are not tried, so
// a new check in a module's start needs its number added to the table before this test covers it.
TEST(EffectMissingTexture, EveryCheckedTextureRefusesTheStartAndNoOtherDoes) {
    for (const TextureRefusal& c : texture_refusals()) {
        const EffectModuleDef* module = module_named(c.module);
        // This has to stop the test instead of noting the failure and going on, because the module
        // is dereferenced in both loops below.
        ASSERT_NE(module, nullptr) << c.module;
        for (int32_t texture : c.checked) {
            const test_support::FxBenchRun run = run_without(*module, texture);
            const std::string what = std::string(c.module) + " without " + texture_name(texture);
            EXPECT_EQ(run.start_result, kEffectAnswerFinished) << what;
            // The answer alone would not show that the module stayed out: a tick recorded here
            // would mean that it ran in spite of the refusal.
            EXPECT_TRUE(run.ticks.empty()) << what;
            // Compares two truths, so it fails in both directions. For b004, marked none, a
            // recorded bind is an error; for b000, marked made, an empty list is.
            EXPECT_EQ(run.binds.empty(), c.binds == B::none) << what;
        }
        for (int32_t texture : c.unchecked) {
            const test_support::FxBenchRun run = run_without(*module, texture);
            const std::string what = std::string(c.module) + " without " + texture_name(texture);
            // Here the start has to go on as if nothing were missing, so it answers 0 and the one
            // tick allowed by max_ticks is recorded. Where the points were bound is not looked at,
            // since binds describes refused starts only.
            EXPECT_EQ(run.start_result, 0) << what;
            EXPECT_EQ(run.ticks.size(), 1u) << what;
        }
    }
}

}  // namespace effect_missing_texture
