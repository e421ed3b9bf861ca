#pragma once
// Figures the renderer and its shaders must agree on, in one place. The shaders see them as macros:
// `defines()` writes the lines every shader source starts with (after the version line), so the
// GLSL text and the C++ that feeds it change together.

#include <string>

namespace pw::shaders {

/// Point lights a lit primitive takes; the renderer sends the first this many of a scene.
inline constexpr int kMaxPointLights = 4;

/// Instances per row of the instance texture, as a power of two (256).
inline constexpr int kInstanceRowShift = 8;
inline constexpr int kInstancesPerRow = 1 << kInstanceRowShift;
/// RGBA float texels per instance: three rows of the model matrix, then the colour.
inline constexpr int kTexelsPerInstance = 4;

/// Texture units the samplers read from.
inline constexpr int kFontUnit = 0;
inline constexpr int kImageUnit = 1;
inline constexpr int kShadowUnit = 2;
inline constexpr int kInstanceUnit = 3;

/// The `#define` lines that give the shaders the figures above.
[[nodiscard]] inline std::string defines() {
    return "#define MAX_POINT_LIGHTS " + std::to_string(kMaxPointLights) + "\n" +
           "#define INSTANCE_ROW_SHIFT " + std::to_string(kInstanceRowShift) + "\n" +
           "#define TEXELS_PER_INSTANCE " + std::to_string(kTexelsPerInstance) + "\n";
}

} // namespace pw::shaders
