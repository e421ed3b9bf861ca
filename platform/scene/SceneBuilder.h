#pragma once
// Builds a parsed scene or template (SceneDef) into a World: every object and component first,
// then the fields, so that references ("#id", "#id/Type") find objects anywhere in the file.
// A root that stands in for a traveller (platform/core/StandIn.h) may be replaced (StandInUse).
// Main thread only. The caller opens the World's batch so that awake runs after everything exists.

#include "platform/scene/SceneFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class GameObject;
class Transform;
class World;

/// A component of the file that copies a template by itself (TypeBuilder::spawns), as built.
struct SpawnDef {
    std::string where;         ///< "scenes/Level.json: object Spawner: component DemoSpawner"
    std::string templateField; ///< "prefab"
    std::string countField;    ///< "count"; empty when the type makes one copy
    std::string templateName;
    std::uint64_t count = 0;   ///< copies at a time (more than zero)
};

/// A stand-in of the file and who fills its place.
struct StandInUse {
    enum class Came { Own, Traveller, Chosen };
    std::string standIn;          ///< the name it stands in for ("Player")
    GameObject* object = nullptr; ///< the stand-in as built, or the one that took its place
    Came came = Came::Own;        ///< carried across the load, chosen by the scene, or neither
};

/// A stand-in's place taken by another object: the file's ids of the stand-in and its children
/// name that object and its children of the same names; a child it lacks is built under it, a
/// component it lacks is added with the file's fields, and a component it has keeps its state
/// and takes only the file's references (its wiring into this scene). A chosen (new) object
/// also takes the stand-in's place, rotation and layer; a traveller stays where it is.
struct BuildOptions {
    Transform* parent = nullptr;
    /// Whether a template of that name exists and is sound (TemplateRef fields).
    std::function<bool(std::string_view)> templateExists;
    /// Root names become "<name>(Clone)" (templates instantiated at run time).
    bool cloneNames = false;
    /// When given, gets every component that copies a template by itself (a template named, a
    /// count above zero). A negative count is an error.
    std::vector<SpawnDef>* spawns = nullptr;
    /// What takes the place of a root that stands in for a name ("standIn"): a traveller carried
    /// across the load, or null. Unset or null, and with `askChoosers`, the file's components that
    /// are StandInChoosers are asked; without an answer the stand-in is built as written.
    std::function<GameObject*(std::string_view standIn)> replacementFor;
    bool askChoosers = false;
    /// When given, gets every stand-in of the file (roots only) and who fills its place.
    std::vector<StandInUse>* standIns = nullptr;
};

/// Creates the objects of `def` in `world`; returns the roots in file order. Every problem with a
/// field (wrong value, unknown field, missing reference) is appended to `errors` as a full message
/// ("scenes/MainMenu.json: object Canvas/Play: component Button: field onClik: unknown field").
std::vector<GameObject*> buildScene(World& world, const SceneDef& def, const BuildOptions& options,
                                    std::vector<std::string>& errors);

} // namespace pw
