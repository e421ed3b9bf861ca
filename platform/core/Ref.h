#pragma once
// Weak references to scene objects and components. A Ref is a generational handle
// {slot, generation}: when its target is destroyed the slot's generation moves on and every Ref
// to it reads null. No raw pointer to a scene object needs to outlive a frame.

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace pw {

class GameObject;
class Component;

struct Handle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

/// The process-wide slot table behind every Handle. Main thread only.
class HandleTable {
public:
    static Handle create(void* target);
    static void release(Handle h);
    static void* resolve(Handle h) {
        const Slot& s = slots_[h.slot];
        return s.generation == h.generation ? s.target : nullptr;
    }
    static std::size_t liveCount();

private:
    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
    };
    // Slot 0 is never handed out: a default Handle {0, 0} never resolves.
    static inline std::vector<Slot> slots_{Slot{nullptr, 1}};
    static inline std::vector<std::uint32_t> free_;
};

/// A weak handle to a GameObject or a Component (or a subclass of either).
template <class T>
class Ref {
    using Base = std::conditional_t<std::is_same_v<std::remove_cv_t<T>, GameObject>, GameObject, Component>;

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? target->handle() : Handle{}) {}
    Ref(T& target) : handle_(target.handle()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    [[nodiscard]] T* get() const {
        void* p = HandleTable::resolve(handle_);
        return p ? static_cast<T*>(static_cast<Base*>(p)) : nullptr;
    }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a null Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { handle_ = {}; }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

} // namespace pw
