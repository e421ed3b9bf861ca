#pragma once
// The script of a headless run: JSON lines, one step per line, run in order (see the table in
// ARCHITECTURE.md "Scripts and events"). Reading checks every line before the run starts, so a
// malformed or unknown line stops the run before its first frame.

#include "platform/core/Events.h"
#include "platform/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace pw {

class TypeInfo;

/// One finger of a `touches` line: it touches `after` seconds into the line, stays for `hold`
/// seconds (0: lifted the next frame) and is lifted where it touched.
struct ScriptFinger {
    int finger = 0;
    Vec2 point{0};     ///< 1280x720 reference pixels
    double after = 0;  ///< seconds
    double hold = 0;   ///< seconds
};

struct ScriptStep {
    enum class Kind { Wait, Frames, Press, Click, Call, Key, Joystick, Touch, Touches, Until, Inspect, Quit, Screenshot };
    Kind kind = Kind::Wait;
    int line = 0;        ///< 1-based line in the file
    std::string text;    ///< the line as written, for messages
    double seconds = 0;  ///< wait; hold of key, joystick, touch; timeout of until
    bool hold = false;   ///< key, joystick, touch: a hold was given (else a tap)
    long long frames = 0;
    std::string name;    ///< press/call "Type.op", click name or path, key name, inspect subject, screenshot file
    std::string op;      ///< press, call: the operation
    const TypeInfo* type = nullptr; ///< press, call: the component type
    Json args = Json::array();      ///< call
    Vec2 point{0};       ///< joystick axis, touch point (1280x720 reference pixels)
    Json match;          ///< until: fields the event must have
    std::vector<ScriptFinger> fingers; ///< touches: every finger of the line
};

struct Script {
    std::string file; ///< as messages show it
    std::vector<ScriptStep> steps;
    std::vector<std::string> errors; ///< "<file>: line 3: <problem>"
    [[nodiscard]] bool ok() const { return errors.empty(); }
};

/// Seconds a press or click waits for its button, and the default timeout of until.
inline constexpr double kScriptWaitSeconds = 10.0;

/// Reads a script's text; every problem of every line is collected.
[[nodiscard]] Script readScript(std::string_view text, std::string file);
/// Reads a script file; an unreadable file is one error.
[[nodiscard]] Script readScriptFile(const std::string& path);

/// "the fields of `pattern` are all in `event`, with equal values" (records compared the same way).
[[nodiscard]] bool eventMatches(const Json& event, const Json& pattern);

} // namespace pw
