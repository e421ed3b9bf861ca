/*
 * Turns script text into a list of checked steps, or into a list of messages saying what is wrong
 * with it. Text is split into lines, each line is parsed as one JSON object, and a LineReader
 * bound to that line fills a ScriptStep from it. Problems are appended to the error list of the
 * Script being built, and a step is kept only if its own line added none, so reading goes on past
 * a bad line. The event comparison at the end is what an `until` step's pattern is tested with
 * while the script runs.
 */
#include "app/Script.h"

#include "platform/core/JsonInput.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"

#include <fmt/format.h>

#include <cmath>

namespace pw {
namespace {

struct LineReader {
    Script& script;
    int line;

    void error(const std::string& message) { script.errors.push_back(fmt::format("{}: line {}: {}", script.file, line, message)); }

    // Leaves `out` untouched when the value is refused, so a default set by the caller stays. The
    // kind is tested before the value is taken, so the range checks only ever see a number. Both
    // ends are allowed: 0 and 1e6 pass, -0.1 does not.
    bool seconds(const Json& j, const char* key, double& out) {
        if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0 || j.get<double>() > 1e6) {
            error(fmt::format("{}: expected seconds (a number from 0), got {}", key, j.dump()));
            return false;
        }
        out = j.get<double>();
        return true;
    }

    // Checks the shape only, two finite numbers. The range depends on the use, so onScreen and the
    // joystick step each add their own limits.
    bool point(const Json& j, const char* key, Vec2& out) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number() ||
            !std::isfinite(j[0].get<double>()) || !std::isfinite(j[1].get<double>())) {
            error(fmt::format("{}: expected [x, y], got {}", key, j.dump()));
            return false;
        }
        out = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }

    /// "Type.op" -> the registered type and an operation it has.
    bool typeOp(const Json& j, const char* key, ScriptStep& s) {
        // The comma runs error() for its effect and then yields false as the result, which keeps
        // each refusal to one statement.
        if (!j.is_string()) return error(fmt::format("{}: expected \"Type.operation\", got {}", key, j.dump())), false;
        s.name = j.get<std::string>();
        // Splits at the last dot, so a type name may itself hold dots: "a.B.run" gives type "a.B"
        // and operation "run". ".run" and "Type." are refused because one half would be empty.
        auto dot = s.name.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == s.name.size())
            return error(fmt::format("{}: expected \"Type.operation\", got \"{}\"", key, s.name)), false;
        std::string typeName = s.name.substr(0, dot);
        s.op = s.name.substr(dot + 1);
        // The type stays set in the step even if the operation turns out to be unknown. Code that
        // uses s.type afterwards must look the operation up again and allow for null, as the
        // `call` step does.
        s.type = TypeRegistry::find(typeName);
        if (!s.type) return error(fmt::format("{}: unknown component type '{}'", key, typeName)), false;
        if (!s.type->findOp(s.op)) return error(fmt::format("{}: {} has no operation '{}'", key, typeName, s.op)), false;
        return true;
    }

    bool onScreen(const Json& j, const char* key, Vec2& out) {
        if (!point(j, key, out)) return false;
        // The edges count as on the screen: [1280, 720] passes and [1281, 0] is refused.
        if (out.x >= 0 && out.y >= 0 && out.x <= 1280 && out.y <= 720) return true;
        error(fmt::format("{}: the point must lie on the 1280x720 screen, got {}", key, j.dump()));
        return false;
    }

    /// touches: [{"at": [x, y], "finger": n, "after": s, "hold": s}, ...]; finger defaults to the
    /// entry's place in the list, and no finger may be given twice.
    void fingers(const Json& v, ScriptStep& s) {
        if (!v.is_array() || v.empty())
            return error(fmt::format("touches: expected a list of fingers [{{\"at\": [x, y], \"hold\": s}}, ...], got {}", v.dump()));
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Json& f = v[i];
            const std::string where = fmt::format("touches[{}]", i);
            if (!f.is_object() || !f.contains("at")) {
                error(fmt::format("{}: expected {{\"at\": [x, y], ...}}, got {}", where, f.dump()));
                // Goes on with the next entry, so one run reports the problems of the whole list.
                // The line is already lost, because an error was recorded for it.
                continue;
            }
            ScriptFinger finger;
            finger.finger = int(i);
            for (auto& [key, value] : f.items()) {
                const std::string field = where + "." + key;
                if (key == "at") onScreen(value, field.c_str(), finger.point);
                else if (key == "after") seconds(value, field.c_str(), finger.after);
                else if (key == "hold") seconds(value, field.c_str(), finger.hold);
                else if (key == "finger") {
                    if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 9)
                        error(fmt::format("{}: expected a finger number from 0 to 9, got {}", field, value.dump()));
                    else finger.finger = value.get<int>();
                } else {
                    error(fmt::format("{}: unknown key \"{}\" (at, finger, after, hold)", where, key));
                }
            }
            // Runs after all keys of the entry are read, because "finger" may stand anywhere in
            // it. Default numbers take part too: in a list whose first entry gives no finger and
            // whose second gives "finger": 0, both are finger 0 and the second is reported.
            for (const ScriptFinger& other : s.fingers)
                if (other.finger == finger.finger) error(fmt::format("{}: finger {} is given twice", where, finger.finger));
            s.fingers.push_back(finger);
        }
    }

    // Works in three passes: find the one key that names the step, refuse keys that this step does
    // not take, then read the step's value. Without a single step key there is nothing to check
    // against, so those cases return at once; an unknown modifier is reported and the value is
    // still checked.
    void read(const Json& j, ScriptStep& s) {
        if (!j.is_object()) return error(fmt::format("expected a JSON object, got {}", jsonKindName(j)));
        // Each name here needs a branch below and a place in the "no step" message. A name without
        // a branch would pass as a Wait of 0 seconds, since those are the defaults of ScriptStep.
        static const char* actions[] = {"wait", "frames", "press", "click", "call", "key",
                                        "joystick", "touch", "touches", "until", "inspect", "quit", "screenshot"};
        const char* action = nullptr;
        for (auto& [key, value] : j.items()) {
            for (const char* a : actions)
                if (key == a) {
                    if (action) return error(fmt::format("one step per line: both \"{}\" and \"{}\"", action, a));
                    action = a;
                }
        }
        if (!action) return error("no step: a line needs one of wait, frames, press, click, call, key, joystick, touch, touches, until, inspect, quit, screenshot");
        std::string a = action;
        // Modifiers each step accepts besides its own key.
        std::vector<std::string> allowed;
        if (a == "call") allowed = {"args"};
        if (a == "key" || a == "joystick" || a == "touch") allowed = {"hold"};
        if (a == "until") allowed = {"timeout"};
        for (auto& [key, value] : j.items()) {
            if (key == a) continue;
            // `touches` takes no "hold" beside it, because each finger carries its own.
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                error(fmt::format("{}: unknown key \"{}\"", a, key));
        }
        const Json& v = j.at(a);
        auto hold = [&] {
            if (auto it = j.find("hold"); it != j.end()) {
                // The flag records that a hold was given at all, which the seconds alone cannot
                // show. ScriptRunner::input measures a given hold in seconds, even 0, and
                // otherwise releases on the next frame.
                s.hold = true;
                seconds(*it, "hold", s.seconds);
            }
        };
        if (a == "wait") {
            s.kind = ScriptStep::Kind::Wait;
            seconds(v, "wait", s.seconds);
        } else if (a == "frames") {
            s.kind = ScriptStep::Kind::Frames;
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 100'000'000)
                return error(fmt::format("frames: expected a whole number from 0, got {}", v.dump()));
            s.frames = v.get<long long>();
        } else if (a == "press") {
            s.kind = ScriptStep::Kind::Press;
            typeOp(v, "press", s);
        } else if (a == "click") {
            s.kind = ScriptStep::Kind::Click;
            if (!v.is_string() || v.get<std::string>().empty())
                return error(fmt::format("click: expected an object name or path, got {}", v.dump()));
            s.name = v.get<std::string>();
        } else if (a == "call") {
            s.kind = ScriptStep::Kind::Call;
            typeOp(v, "call", s);
            if (auto it = j.find("args"); it != j.end()) {
                // A single value stands for a list of one: "args": 5 becomes [5]. A null is the
                // same as no args and leaves the empty list.
                if (it->is_array())
                    s.args = *it;
                else if (!it->is_null())
                    s.args = Json::array({*it});
            }
            // Either pointer may be null here if typeOp refused the name; that was reported
            // already, so the argument count is not checked as well.
            if (s.type)
                if (const OpInfo* op = s.type->findOp(s.op); op && op->args.size() != s.args.size())
                    error(fmt::format("call: {} expects {} argument{}, got {}", s.name, op->args.size(),
                                      op->args.size() == 1 ? "" : "s", s.args.size()));
        } else if (a == "key") {
            s.kind = ScriptStep::Kind::Key;
            Key key;
            // The decoded key is used only for this check. The step keeps the name, and the runner
            // decodes it again when it presses and when it releases.
            if (!v.is_string() || !keyFromName(v.get<std::string>(), key))
                return error(fmt::format("key: unknown key {}", v.dump()));
            s.name = v.get<std::string>();
            hold();
        } else if (a == "joystick") {
            s.kind = ScriptStep::Kind::Joystick;
            // point() comes first, so the range is tested only on a point that was read. Each axis
            // is limited by itself, so the corner [1, 1] is allowed.
            if (point(v, "joystick", s.point) && (std::abs(s.point.x) > 1 || std::abs(s.point.y) > 1))
                error(fmt::format("joystick: each axis runs from -1 to 1, got {}", v.dump()));
            hold();
        } else if (a == "touch") {
            s.kind = ScriptStep::Kind::Touch;
            onScreen(v, "touch", s.point);
            hold();
        } else if (a == "touches") {
            s.kind = ScriptStep::Kind::Touches;
            fingers(v, s);
        } else if (a == "until") {
            s.kind = ScriptStep::Kind::Until;
            // An empty pattern is refused because eventMatches would accept any record for it, and
            // the step would end on the first event whatever it was.
            if (!v.is_object() || v.empty())
                return error(fmt::format("until: expected the fields of an event {{\"type\": ...}}, got {}", v.dump()));
            s.match = v;
            // The default goes in first, and seconds() overwrites it only with a valid timeout.
            s.seconds = kScriptWaitSeconds;
            if (auto it = j.find("timeout"); it != j.end()) seconds(*it, "timeout", s.seconds);
        } else if (a == "inspect") {
            s.kind = ScriptStep::Kind::Inspect;
            if (!v.is_string() || v.get<std::string>().empty())
                return error(fmt::format("inspect: expected a record, component or object name, got {}", v.dump()));
            s.name = v.get<std::string>();
        } else if (a == "quit") {
            s.kind = ScriptStep::Kind::Quit;
            if (v != true) return error(fmt::format("quit: expected true, got {}", v.dump()));
        } else if (a == "screenshot") {
            s.kind = ScriptStep::Kind::Screenshot;
            if (!v.is_string() || v.get<std::string>().empty())
                return error(fmt::format("screenshot: expected a file name, got {}", v.dump()));
            s.name = v.get<std::string>();
        }
    }
};

} // namespace

Script readScript(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    int line = 0;
    std::size_t pos = 0;
    // The `<=` gives the text after the last newline its turn, with or without content. For "a\n"
    // the passes start at 0 and 2, the second one sees an empty line, and pos = 3 ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Blank lines make no step but have been counted already, so messages name the line an
        // editor shows.
        if (raw.find_first_not_of(" \t") == std::string_view::npos) continue;
        LineReader reader{script, line};
        JsonProblem problem;
        auto parsed = parseJson(raw, problem);
        if (!parsed) {
            // The offset counts from 0 within this line, and columns are shown from 1.
            reader.error(problem.offset ? fmt::format("column {}: {}", *problem.offset + 1, problem.reason) : problem.reason);
            continue;
        }
        Json& j = *parsed;
        ScriptStep step;
        step.line = line;
        step.text = std::string(raw);
        // LineReader::read returns nothing; a grown error count is the sign that it refused the
        // line. The half-filled step is then dropped.
        std::size_t before = script.errors.size();
        reader.read(j, step);
        if (script.errors.size() == before) script.steps.push_back(std::move(step));
    }
    return script;
}

// A file that cannot be read comes back as a Script with no steps and one error, so callers test
// ok() for this just as for a malformed line.
Script readScriptFile(const std::string& path) {
    std::string error;
    auto text = readDataFile(path, error);
    if (!text) {
        Script s;
        s.file = path;
        // "cannot read the file (No such file or directory)" -> "cannot read the script (...)"
        constexpr std::string_view kCannot = "cannot read the file";
        s.errors.push_back(error.starts_with(kCannot) ? fmt::format("{}: cannot read the script{}", path, error.substr(kCannot.size()))
                                                      : fmt::format("{}: cannot read the script: it {}", path, error));
        return s;
    }
    return readScript(*text, path);
}

// Records are matched as subsets at every depth, so {"type": "a"} matches {"type": "a", "n": 1},
// while {"type": "a", "n": 2} does not. Anything else, lists included, must be equal as a whole;
// records inside a list are not matched by subset.
bool eventMatches(const Json& event, const Json& pattern) {
    if (!pattern.is_object()) return event == pattern;
    if (!event.is_object()) return false;
    for (auto& [key, want] : pattern.items()) {
        auto it = event.find(key);
        if (it == event.end() || !eventMatches(*it, want)) return false;
    }
    return true;
}

} // namespace pw
