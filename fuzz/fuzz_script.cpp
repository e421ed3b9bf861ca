// libFuzzer target: the script reader (JSON lines of a headless run) and the event matcher.

#include "app/Script.h"
#include "platform/core/Log.h"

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
    pw::Script script = pw::readScript(text, "fuzz.jsonl");
    static const pw::Json event = pw::Json::parse(R"({"frame": 3, "t": 0.05, "type": "scene", "name": "DemoMenu", "index": 0})");
    for (auto& step : script.steps)
        if (step.kind == pw::ScriptStep::Kind::Until) (void)pw::eventMatches(event, step.match);
    return 0;
}
