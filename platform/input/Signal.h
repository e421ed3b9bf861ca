#pragma once
// Signal: a list of handlers that an event is raised to (touch gestures, joystick moves, ad
// results). A handler subscribed with an owner component lives as long as that component: once
// the owner is destroyed the handler is never called again and is dropped, so a component that
// subscribes on every start and never unsubscribes is safe.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace pw {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(const Args&...)>;

    /// Subscribes a handler that is dropped when `owner` is destroyed; returns an id for unsubscribe.
    int subscribe(Component& owner, Handler handler) { return add(Ref<Component>(owner), true, std::move(handler)); }
    /// Subscribes a handler with no owner: it stays until unsubscribed (services, tests).
    int subscribe(Handler handler) { return add(Ref<Component>(), false, std::move(handler)); }
    void unsubscribe(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.handler = nullptr;
        compact();
    }
    /// Removes every handler of that owner.
    void unsubscribeAll(const Component& owner) {
        for (auto& e : entries_)
            if (e.owned && e.owner.get() == &owner) e.handler = nullptr;
        compact();
    }
    /// Calls the live handlers in subscription order. Handlers may subscribe and unsubscribe while
    /// it runs; ones added during the call first hear the next raise.
    void emit(const Args&... args) {
        ++depth_;
        for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
            Entry& e = entries_[i];
            if (!e.handler) continue;
            if (e.owned && !e.owner) {
                e.handler = nullptr; // the owner was destroyed
                continue;
            }
            Handler h = e.handler; // the entry may move if a handler subscribes
            h(args...);
        }
        --depth_;
        compact();
    }
    /// Live handlers (owners still alive).
    [[nodiscard]] std::size_t size() const {
        std::size_t n = 0;
        for (auto& e : entries_)
            if (e.handler && (!e.owned || e.owner)) ++n;
        return n;
    }
    void clear() {
        for (auto& e : entries_) e.handler = nullptr;
        compact();
    }

private:
    struct Entry {
        int id;
        Ref<Component> owner;
        bool owned;
        Handler handler;
    };
    int add(Ref<Component> owner, bool owned, Handler handler) {
        int id = nextId_++;
        entries_.push_back(Entry{id, owner, owned, std::move(handler)});
        return id;
    }
    void compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.handler || (e.owned && !e.owner); });
    }

    std::vector<Entry> entries_;
    int nextId_ = 1;
    int depth_ = 0;
};

} // namespace pw
