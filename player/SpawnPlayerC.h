#pragma once
// SpawnPlayerC: a player spawn point. A scene without a player gets a new one made from the
// template chosen on the selection screen; a player that is already there (kept across a load, or
// placed in the scene) is moved to the spawn point its status names and keeps one main camera.
// A scene whose own player stands in for the travelling player ("standIn": "Player") and has a
// kind listed for the chosen carousel position walks that kind instead: the spawner picks it
// while the scene is built, and it takes the scene's player's place, wiring and kit (an empty
// entry keeps the scene's own player, the default kind).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/StandIn.h"

#include <string>
#include <string_view>
#include <vector>

namespace pw {

/// Store key a teleporter leaves the arrival point's name under for the next scene's spawner:
/// a scene that places its own player still puts him where the traveller said he would arrive.
/// The spawner takes it out again when it uses it.
inline constexpr std::string_view kArrivalPointKey = "TempSpawnPoint";

/// What a scene's own player stands in for ("standIn" in the scene file): the player who walks
/// through a teleporter travels under this name and takes that stand-in's place.
inline constexpr const char* kTravellingPlayer = "Player";

class SpawnPlayerC : public Component, public StandInChooser {
public:
    TemplateRef player;               ///< the player character to create
    /// One player kind per carousel position; when set, the chosen one is created instead of
    /// `player` (a position past the list takes the first kind).
    std::vector<TemplateRef> players;
    Ref<GameObject> mainCam;          ///< the scene's main camera found after creating the player

    void start() override;
    /// The chosen kind, made at the spawner, for the scene's player stand-in; null: none listed.
    GameObject* chooseStandIn(std::string_view standIn) override;

    /// The template a new player is made from for carousel position `position` (null: none set).
    [[nodiscard]] const TemplateRef* templateFor(int position) const;

private:
    void placeExisting(GameObject& existing);

    std::string chosenKind_; ///< the template chooseStandIn made the player from
    int chosenPosition_ = 0;
    void createPlayer();
};

} // namespace pw
