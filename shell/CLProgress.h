#pragma once
// CLProgress: advances a stored level key and keeps the highest unlocked level ("SavedQuest").
// It sits on the flow controller's object in the mission scene.

#include "platform/core/Component.h"

#include <string>

namespace pw {

class Store;

class CLProgress : public Component {
public:
    /// Stores currentLevel + 1 under `key` and raises "SavedQuest" to it when that was lower.
    void updateLevel(std::string key, int currentLevel);
    /// As updateLevel, then returns the value now stored under `key`.
    [[nodiscard]] int getUpdatedLevel(std::string key, int currentLevel);

private:
    [[nodiscard]] Store* store() const;
};

} // namespace pw
