#pragma once
// Scene and template files, parsed and checked into an intermediate form (SceneDef) that holds
// no engine objects: parsing is safe on a worker thread. Building it into a World happens on the
// main thread (SceneBuilder.h).
//
// A scene file:    {"objects": [object, ...]}
// A template file: one object.
// An object:       {"id", "name", "tag", "layer" (number or layer name), "active", "position",
//                   "rotation" (Euler degrees), "scale", "keep", "standIn", "components": [{"type", "fields"}],
//                   "children": [object, ...]}

#include "platform/core/Events.h"
#include "platform/core/Math.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class TypeInfo;

struct ComponentDef {
    const TypeInfo* type = nullptr; ///< null when the type is unknown (already reported)
    std::string typeName;
    Json fields = Json::object();
};

struct ObjectDef {
    std::string id;   ///< empty when the file gives none
    std::string name = "GameObject";
    std::string path; ///< "Canvas/Play", for messages
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool keep = false; ///< survives scene loads (roots only)
    /// Roots only: what this object stands in for ("Player"). A traveller carried across the load
    /// under that name (World::travel), or the object a chooser of the scene picks, takes its
    /// place, and the file's references to it and its children reach the one that came.
    std::string standIn;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
};

/// What the build list adds to parsing: the tag list and the layer names.
struct SceneVocabulary {
    std::set<std::string, std::less<>> tags;  ///< empty: any tag is accepted
    std::map<std::string, int, std::less<>> layers; ///< layer name -> 0..31
};

/// The default tags and layer names every World knows.
[[nodiscard]] SceneVocabulary defaultVocabulary();

struct SceneDef {
    std::string file; ///< as messages show it: "scenes/MainMenu.json"
    std::vector<ObjectDef> roots;
    std::size_t objectCount = 0;
    std::size_t componentCount = 0;
    std::vector<std::string> errors; ///< every problem found, each a full message
    [[nodiscard]] bool ok() const { return errors.empty(); }
};

/// Parses a scene file's text. Problems go to SceneDef::errors ("<file>: object A/B: ...").
[[nodiscard]] SceneDef parseScene(std::string_view text, std::string file, const SceneVocabulary& vocabulary);
/// Parses a template file's text: one object, the template's root.
[[nodiscard]] SceneDef parseTemplate(std::string_view text, std::string file, const SceneVocabulary& vocabulary);

} // namespace pw
