#pragma once
// WGSL shared by the conversion passes: one triangle that covers the whole target,
// with uv running 0..1 across the target (0..2 across the triangle). Each pass
// writes its own vs_main, which applies its uv transform.
namespace platform::texture {

inline constexpr const char* kFullscreenTriangleWgsl = R"(struct VertexOutput {
    @builtin(position) pos: vec4f,
    @location(0) uv: vec2f,
};

var<private> positions: array<vec2f, 3> = array<vec2f, 3>(vec2f(-1.0, 1.0), vec2f(-1.0, -3.0), vec2f(3.0, 1.0));
var<private> uvs: array<vec2f, 3> = array<vec2f, 3>(vec2f(0.0, 0.0), vec2f(0.0, 2.0), vec2f(2.0, 0.0));
)";

}  // namespace platform::texture
