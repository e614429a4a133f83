// Whether a GX pipeline configuration can be built: the fixed-function values
// the pipeline takes and the shader generator's own refusals. For
// configurations from outside the run (a pipeline cache row) and for checks
// of what drawing produces; stateless, any thread.
#include <cmath>

#include <fmt/format.h>

#include "platform/gx/blend_modes.h"
#include "platform/gx/pipeline_config.h"
#include "platform/gx/shader_gen.h"

namespace platform::gx {

namespace {

bool finite_bias(float value) { return std::isfinite(value) && std::fabs(value) <= kMaxDepthBiasUnits; }

}  // namespace

bool pipeline_config_usable(const PipelineConfig& c, std::string* why) {
    const bool blend_ok = c.blend_mode == kBlendNone || c.blend_mode == kBlendSubtract ||
                          (c.blend_mode == kBlendFactors && c.blend_src <= 7 && c.blend_dst <= 7) ||
                          (c.blend_mode == kBlendLogic && logic_op_drawable(c.logic_op));
    if (!blend_ok) {
        *why = fmt::format("blend mode {} (factors {} {}, logic op {})", c.blend_mode, c.blend_src, c.blend_dst,
                           c.logic_op);
        return false;
    }
    if (c.depth_func > 7 || c.cull_mode > kCullAll) {
        *why = fmt::format("depth function {}, cull mode {}", c.depth_func, c.cull_mode);
        return false;
    }
    if (!finite_bias(c.depth_bias) || !finite_bias(c.depth_bias_slope) || !finite_bias(c.depth_bias_clamp)) {
        *why = fmt::format("depth bias {} (slope {}, clamp {})", c.depth_bias, c.depth_bias_slope, c.depth_bias_clamp);
        return false;
    }
    return shader_section_usable(c.shader, why);
}

bool clear_pipeline_config_usable(const gfx::clear::PipelineConfig& c, std::string* why) {
    if (c.color > 1 || c.alpha > 1 || c.depth > 1 || c.zero != 0) {
        *why = fmt::format("write flags {} {} {} {}", c.color, c.alpha, c.depth, c.zero);
        return false;
    }
    return true;
}

}  // namespace platform::gx
