#pragma once
// WeatherSystem: a snow shower that comes and goes over the player. The snow is hidden for
// `delay` seconds, then shown for `delay` + 5 seconds where the player stood when it began (it
// does not follow), and so on while there is a player.
//
// The player is the animal of the `dogsactive` on the same object when it has one in play (the
// dog, else the spider), otherwise the scene's active object tagged "Player": the town, where the
// family walks and no animal is set up, gets its snow too.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class GameObject;

namespace weather {

/// What the scene knows of one of the `dogsactive` animals.
struct Animal {
    bool set = false;    ///< the reference is filled in
    bool active = false; ///< the animal is in play
};
enum class Over { Dog, Spider, ScenePlayer, None };
/// Whom the snow falls over: an animal in play (the dog first), else the scene's player, else an
/// animal that is set but switched off (the dog first), else nobody.
[[nodiscard]] Over whom(Animal dog, Animal spider, bool scenePlayer);

} // namespace weather

class WeatherSystem : public Component {
public:
    void start() override;

    Ref<GameObject> snow; ///< the snow effect, shown and hidden by the cycle
    float delay = 20;     ///< seconds of game time between showers
    Ref<GameObject> player; ///< the player found at start (and again when it is gone)

private:
    Sequence cycle();
    [[nodiscard]] GameObject* findPlayer() const;
    void show(bool on);
};

} // namespace pw
