#pragma once
// The event stream: what the game did, one JSON object per event (scene loaded, panel switched,
// ad shown, store write, log line, ...). The app writes it as JSON lines; tests read it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace pw {

using Json = nlohmann::ordered_json;

class EventStream {
public:
    using Listener = std::function<void(const Json& event)>;
    /// Where "frame" and "t" (unscaled seconds since start) come from; set by the World.
    using Clock = std::function<std::pair<std::int64_t, double>()>;

    void setClock(Clock clock) { clock_ = std::move(clock); }

    /// Adds "frame" and "t" to the event and hands it to every listener.
    void emit(Json event);
    /// Shorthand for emit({"type": type, ...fields}).
    void emit(const char* type, Json fields);

    int listen(Listener listener);
    void unlisten(int id);
    bool hasListeners() const { return !listeners_.empty(); }

private:
    Clock clock_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

} // namespace pw
