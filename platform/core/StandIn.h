#pragma once
// A stand-in is a root of a scene file marked "standIn": "<name>" (the scene's own player, say).
// When the scene is built, whatever comes for that name takes the stand-in's place: a traveller
// carried across the load (World::travel), else the object a chooser of the scene picks (a
// component implementing StandInChooser), else the stand-in itself is built. The scene's
// references to the stand-in and its children reach the one that came (SceneBuilder.h).

#include <string_view>

namespace pw {

class GameObject;

class StandInChooser {
public:
    virtual ~StandInChooser() = default;
    /// Asked while the scene is built (its fields read, nothing awake yet) when no traveller came
    /// for `standIn`: a new root object to take the stand-in's place, or null to build the stand-in.
    virtual GameObject* chooseStandIn(std::string_view standIn) = 0;
};

} // namespace pw
