#pragma once
// SpawnPlayerC: a player spawn point. A scene without a player gets a new one made from the
// template chosen on the selection screen; a player that is already there (kept across a load, or
// placed in the scene) is moved to the spawn point its status names and keeps one main camera.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string_view>
#include <vector>

namespace pw {

/// Store key a teleporter leaves the arrival point's name under for the next scene's spawner:
/// a scene that places its own player still puts him where the traveller said he would arrive.
/// The spawner takes it out again when it uses it.
inline constexpr std::string_view kArrivalPointKey = "TempSpawnPoint";

class SpawnPlayerC : public Component {
public:
    TemplateRef player;               ///< the player character to create
    /// One player kind per carousel position; when set, the chosen one is created instead of
    /// `player` (a position past the list takes the first kind).
    std::vector<TemplateRef> players;
    Ref<GameObject> mainCam;          ///< the scene's main camera found after creating the player

    void start() override;

    /// The template a new player is made from for carousel position `position` (null: none set).
    [[nodiscard]] const TemplateRef* templateFor(int position) const;

private:
    void placeExisting(GameObject& existing);
    void createPlayer();
};

} // namespace pw
