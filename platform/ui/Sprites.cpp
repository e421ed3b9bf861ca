/*
 * Finds sprite files under one root folder and keeps the decoded pixels in a map by name. A load
 * looks in the map first, then checks the name and the file header, then decodes and stores. The
 * scene codec runs the check alone, so a wrong name is reported while reading without decoding any
 * pixels.
 */
#include "platform/ui/Sprites.h"

#include "platform/core/Log.h"

#include <stb_image.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace pw {
namespace {

// The environment is read once, on first use; an empty variable counts as unset.
std::string& root() {
    static std::string dir = [] {
        if (const char* env = std::getenv("PELLWORTH_ASSETS"); env && *env) return std::string(env);
        return std::string(PW_DEFAULT_ASSET_DIR);
    }();
    return dir;
}

// The map owns the images, and std::less<> lets it be searched with a string_view.
std::map<std::string, std::unique_ptr<SpriteImage>, std::less<>>& cache() {
    static std::map<std::string, std::unique_ptr<SpriteImage>, std::less<>> c;
    return c;
}

/// Names are relative paths of letters, digits, '_', '-', '.' and '/', without "..".
bool validName(std::string_view name) {
    // A leading slash or ".." could lead out of the asset root once joined to it; "a..b" is
    // refused as well.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.' || c == '/' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

void say(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

} // namespace

void Sprites::setAssetRoot(std::string directory) {
    root() = std::move(directory);
    // The same name may mean another file under the new root.
    clearCache();
}

const std::string& Sprites::assetRoot() { return root(); }

std::string Sprites::pathOf(std::string_view name) { return root() + "/" + std::string(name) + ".png"; }

bool Sprites::exists(std::string_view name, std::string* error) {
    // A cached name passed the checks when it was loaded, so the disk is not touched.
    if (cache().contains(name)) return true;
    if (!validName(name)) return say(error, fmt::format("'{}' is not a sprite name (a path under assets/ without .png)", name)), false;
    int w = 0, h = 0, n = 0;
    std::string path = pathOf(name);
    if (!stbi_info(path.c_str(), &w, &h, &n)) {
        say(error, fmt::format("sprite '{}' not found: {} is missing or not an image", name, path));
        return false;
    }
    return true;
}

const SpriteImage* Sprites::load(std::string_view name, std::string* error) {
    if (auto it = cache().find(name); it != cache().end()) return it->second.get();
    if (!exists(name, error)) return nullptr;
    int w = 0, h = 0, n = 0;
    std::string path = pathOf(name);
    // The 4 asks for RGBA whatever the file holds; n still gets the file's own channel count, so
    // the copy below multiplies by 4.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels) {
        say(error, fmt::format("sprite '{}': {} cannot be read: {}", name, path, stbi_failure_reason()));
        return nullptr;
    }
    auto image = std::make_unique<SpriteImage>();
    image->width = w;
    image->height = h;
    image->rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    // Taken before the move below, which leaves image empty.
    const SpriteImage* out = image.get();
    cache().emplace(std::string(name), std::move(image));
    return out;
}

// Pointers returned by load are dangling after this.
void Sprites::clearCache() { cache().clear(); }

bool Codec<SpriteRef>::read(const Json& j, SpriteRef& out, FieldContext& ctx) {
    if (j.is_null()) {
        out.name.clear();
        return true;
    }
    if (!j.is_string()) return ctx.error(fmt::format("expected a sprite name, got {}", jsonKindName(j))), false;
    std::string name = j.get<std::string>();
    if (!name.empty()) {
        std::string error;
        if (!Sprites::exists(name, &error)) return ctx.error(error), false;
    }
    // Reached only after the check, so a failed read leaves out as it was; an empty name means no
    // sprite.
    out.name = std::move(name);
    return true;
}

} // namespace pw
