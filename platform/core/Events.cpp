/*
 * Stamps each event with frame and time and hands it to the listeners in the order they were
 * added.
 */
#include "platform/core/Events.h"

namespace pw {

void EventStream::emit(Json event) {
    if (listeners_.empty()) return;
    auto [frame, t] = clock_ ? clock_() : std::pair<std::int64_t, double>{0, 0.0};
    Json out = {{"frame", frame}, {"t", t}};
    // Copied after the stamp, so an event's own "frame" or "t" replaces it.
    for (auto& [key, value] : event.items()) out[key] = std::move(value);
    // Iterates a copy, so a listener may add or remove listeners during the call.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) listener(out);
}

void EventStream::emit(const char* type, Json fields) {
    if (listeners_.empty()) return;
    if (!fields.is_object()) fields = Json::object();
    fields["type"] = type;
    emit(std::move(fields));
}

int EventStream::listen(Listener listener) {
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
}

void EventStream::unlisten(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

} // namespace pw
