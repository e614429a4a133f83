// WGSL generation per shader against a memcpy of the same number of bytes as
// the text it produces: the ratio of the two figures is what holds on any
// machine. The configurations are a plain vertex-coloured one and a heavy one
// (lighting, four textured TEV stages, indirect texturing and fog), run in
// turn so that each iteration generates two modules.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/shader_gen.h"

namespace {

namespace gx = platform::gx;

gx::ShaderSection plain_section() {
    gx::ShaderSection s;
    s.vertex_size = 16;
    s.attrs[9] = {1, 3, 4, 0, 0, 0, 0, 0};
    s.attrs[11] = {1, 1, 5, 12, 0, 0, 0, 0};
    s.tev_stage_count = 1;
    s.tev_stages[0].color_in = {15, 15, 15, 10};
    s.tev_stages[0].alpha_in = {7, 7, 7, 5};
    s.tev_stages[0].channel = 4;
    s.channels[0].mat_src = 1;
    s.channels[2].mat_src = 1;
    return s;
}

gx::ShaderSection heavy_section() {
    gx::ShaderSection s = plain_section();
    s.vertex_size = 36;
    s.attrs[10] = {1, 3, 3, 16, 0, 14, 0, 0};
    s.attrs[13] = {1, 2, 4, 22, 0, 0, 0, 0};
    s.attrs[14] = {2, 2, 3, 30, 4, 8, 0, 0};
    s.channels[0] = {0, 0, 2, 1, 1, {}};
    s.channels[2] = {0, 0, 2, 0, 1, {}};
    s.tex_gens[0] = {1, 4, 30, 125, 0, 0, {}};
    s.tex_gens[1] = {0, 5, 60, 67, 1, 0, {}};
    s.tev_stage_count = 4;
    for (uint32_t i = 0; i < 4; ++i) {
        gx::TevStage& st = s.tev_stages[i];
        st.color_in = {i == 0 ? 10u : 0u, 8, 9, 15};
        st.alpha_in = {i == 0 ? 5u : 0u, 4, 6, 7};
        st.kalpha_sel = 16 + i;
        st.channel = 4;
        st.tex_coord = i % 2;
        st.tex_map = i;
    }
    s.ind_stage_count = 1;
    s.ind_stages[0] = {1, 4, 1, 1};
    s.tev_stages[1].ind_matrix = 1;
    s.fog_type = 5;
    s.alpha_compare = {4, 16, 0, 7, 0};
    return s;
}

void BM_GenerateWgsl(benchmark::State& state) {
    const gx::ShaderSection sections[2] = {plain_section(), heavy_section()};
    size_t bytes = 0;
    for (auto _ : state) {
        for (const gx::ShaderSection& s : sections) {
            std::string text = gx::generate_wgsl(s, 0, -1);
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_GenerateWgsl);

// The baseline: copying the two texts' bytes.
void BM_MemcpyWgslSize(benchmark::State& state) {
    const size_t size = gx::generate_wgsl(plain_section(), 0, -1).size() + gx::generate_wgsl(heavy_section(), 0, -1).size();
    std::vector<char> from(size, 'x');
    std::vector<char> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_MemcpyWgslSize);

}  // namespace
