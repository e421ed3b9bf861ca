#pragma once
// The platform services a World hands to components (store, physics, input, ads, ...), by type.
// The App provides them; a component asks `world().services().get<Store>()`. Nothing is owned here.

#include <cstddef>
#include <vector>

namespace pw {

class Services {
public:
    template <class T>
    void provide(T* service) {
        std::size_t id = idOf<T>();
        if (slots_.size() <= id) slots_.resize(id + 1, nullptr);
        slots_[id] = service;
    }
    /// The service of that type, or null when the app has none (headless tests, for instance).
    template <class T>
    [[nodiscard]] T* get() const {
        std::size_t id = idOf<T>();
        return id < slots_.size() ? static_cast<T*>(slots_[id]) : nullptr;
    }

private:
    static std::size_t nextId() {
        static std::size_t next = 0;
        return next++;
    }
    template <class T>
    static std::size_t idOf() {
        static const std::size_t id = nextId();
        return id;
    }
    std::vector<void*> slots_;
};

} // namespace pw
