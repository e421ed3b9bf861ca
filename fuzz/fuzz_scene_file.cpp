// libFuzzer target: a scene file's text through the parser and the check against a scratch World
// (all field codecs, references, bindings), then built into a real World and unloaded.

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        pw::Log::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const pw::SceneVocabulary vocabulary = pw::defaultVocabulary();
    pw::SceneDef def = pw::parseScene(text, "scenes/Fuzz.json", vocabulary);
    pw::World world;
    pw::BuildOptions options;
    options.templateExists = [](std::string_view name) { return name == "Crate"; };
    world.beginBatch();
    std::vector<std::string> errors;
    buildScene(world, def, options, errors);
    if (def.ok() && errors.empty()) {
        world.endBatch();
        world.frame(1 / 60.f);
        world.unloadScene();
    }
    return 0;
}
