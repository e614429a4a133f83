// The two calls of the pipeline layer that the pipeline cache makes, without a
// device: the checks the GX renderer installs, and a record of what is taken.
#include "tools/fuzz/cache_db_fuzz_support.h"

#include <cstring>
#include <string>

#include "platform/gfx/pipelines.h"
#include "platform/gx/pipeline_config.h"

namespace {
std::vector<std::vector<uint8_t>> g_loaded;
}

void cache_fuzz_forget_loaded() { g_loaded.clear(); }
const std::vector<std::vector<uint8_t>>& cache_fuzz_loaded_gx() { return g_loaded; }

namespace platform::gfx {

bool pipeline_config_buildable(ShaderType type, const std::vector<uint8_t>& config, std::string* why) {
    if (type == ShaderType::Gx) {
        gx::PipelineConfig c;
        if (config.size() != sizeof c) return false;
        std::memcpy(&c, config.data(), sizeof c);
        return gx::pipeline_config_usable(c, why);
    }
    clear::PipelineConfig c;
    if (config.size() != sizeof c) return false;
    std::memcpy(&c, config.data(), sizeof c);
    return gx::clear_pipeline_config_usable(c, why);
}

void remember_pipeline_config(ShaderType type, const void* config, size_t size, uint32_t, bool) {
    const auto* bytes = static_cast<const uint8_t*>(config);
    if (type == ShaderType::Gx) g_loaded.emplace_back(bytes, bytes + size);
}

}  // namespace platform::gfx
