#pragma once
// Sprites: PNG files under the assets folder, named by their path without the extension
// ("ui/round" is assets/ui/round.png), read with stb_image and kept once read. Scene fields of
// type SpriteRef check, while the scene loads, that the file exists and is a PNG: a missing
// sprite is a load error naming it.

#include "platform/core/Registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

struct SpriteImage {
    int width = 0;  ///< pixels
    int height = 0; ///< pixels
    std::vector<std::uint8_t> rgba; ///< width x height x 4 bytes, rows from the top
};

/// A sprite named in a scene file: "ui/round"; empty for none.
struct SpriteRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const SpriteRef&) const = default;
};

class Sprites {
public:
    /// The assets folder (default: $PELLWORTH_ASSETS, else the source tree's assets/).
    static void setAssetRoot(std::string directory);
    [[nodiscard]] static const std::string& assetRoot();
    /// "<root>/<name>.png".
    [[nodiscard]] static std::string pathOf(std::string_view name);
    /// Checks the name and the file's PNG header without decoding it; `error` says what is wrong.
    [[nodiscard]] static bool exists(std::string_view name, std::string* error = nullptr);
    /// The decoded sprite (read once, then kept), or null with a message in `error`.
    [[nodiscard]] static const SpriteImage* load(std::string_view name, std::string* error = nullptr);
    /// Forgets decoded sprites (tests, a changed asset root).
    static void clearCache();
};

template <>
struct Codec<SpriteRef> {
    static constexpr FieldKind kind = FieldKind::String;
    static bool read(const Json& j, SpriteRef& out, FieldContext& ctx);
    static Json write(const SpriteRef& s) { return s.name; }
};

} // namespace pw
