#pragma once
// The scene files of the game on disk: the build list (scenes/build.json), scene files
// (scenes/<Name>.json) and templates (scenes/templates/<Name>.json, parsed and checked once,
// then cached). Checks a file by building it into a scratch World, so that a file that passes
// the check builds without a problem into the real one.
//
// build.json: {"scenes": ["MainMenu", "VehicleSelection", ...],      build order: 0, 1, ...
//              "tags": ["Enemy", "Ally", ...],                       optional; adds to the defaults
//              "layers": {"Player": 8, ...}}                         optional; adds to the defaults

#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class GameObject;
class Transform;
class World;

struct BuildList {
    std::vector<std::string> scenes; ///< names in build order
    SceneVocabulary vocabulary;
    bool tagsListed = false;         ///< build.json gives a tag list: object tags must come from it
};

struct CheckReport {
    int scenes = 0;
    int templates = 0;
    std::vector<std::string> problems;
};

class SceneLibrary {
public:
    /// `root` is the scenes directory (holding build.json and templates/). Reads the build list;
    /// its problems are in buildListErrors() and logged.
    explicit SceneLibrary(std::filesystem::path root);
    ~SceneLibrary();
    SceneLibrary(const SceneLibrary&) = delete;
    SceneLibrary& operator=(const SceneLibrary&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    [[nodiscard]] const BuildList& buildList() const { return buildList_; }
    [[nodiscard]] const std::vector<std::string>& buildListErrors() const { return buildListErrors_; }
    /// Build index of a scene name; -1 when the build list does not hold it.
    [[nodiscard]] int buildIndexOf(std::string_view name) const;
    /// Defines the build list's tags and layer names in a World.
    void defineVocabulary(World& world) const;

    /// Reads and parses a scene file (not checked against a World yet). Thread-safe: touches no
    /// engine state and nothing cached.
    [[nodiscard]] SceneDef parseSceneFile(std::string_view name) const;
    /// Builds `def` into a scratch World and appends every problem to def.errors, those of what
    /// it spawns at start included: templates that spawn each other in a circle, and more copies
    /// than one frame may instantiate (World::kMaxInstantiatedPerFrame). Main thread.
    void check(SceneDef& def);
    /// Parse + check of a scene by name.
    [[nodiscard]] SceneDef loadScene(std::string_view name);

    /// The parsed, checked template; null (with `errors` filled, if given) when missing or broken.
    const SceneDef* findTemplate(std::string_view name, std::vector<std::string>* errors = nullptr);
    [[nodiscard]] bool templateExists(std::string_view name) { return findTemplate(name) != nullptr; }
    /// A copy of the template under `parent` (the root named "<name>(Clone)"), its awake and enable
    /// run before this returns. Null (and a log line) when the template is missing or broken.
    GameObject* instantiate(World& world, std::string_view name, Transform* parent);

    /// Builds a checked def into `world` (inside a batch the caller opens). Returns the roots.
    std::vector<GameObject*> build(World& world, const SceneDef& def, Transform* parent = nullptr, bool clone = false);
    /// Builds a scene as a load does: its stand-ins give their place to the World's travellers,
    /// else to what the scene's choosers pick; `standIns` gets each one replaced.
    std::vector<GameObject*> buildLoaded(World& world, const SceneDef& def, std::vector<StandInUse>& standIns);

    /// Parses and checks every scene of the build list and every template file.
    [[nodiscard]] CheckReport checkAll();

    /// "scenes/MainMenu.json" as messages show it.
    [[nodiscard]] std::string sceneFileLabel(std::string_view name) const;
    [[nodiscard]] std::string templateFileLabel(std::string_view name) const;

private:
    struct TemplateEntry {
        std::string name;
        SceneDef def;
        bool checking = false; ///< being checked now (a template that refers to itself)
        std::vector<SpawnDef> spawns; ///< what its components copy at start
        std::optional<std::uint64_t> made; ///< objects one copy makes, spawns included (once known)
    };
    void readBuildList();
    /// Builds `def` into a scratch World; its problems go to def.errors, its spawners to `spawns`.
    void checkBuild(SceneDef& def, std::vector<SpawnDef>& spawns);
    /// The spawn checks of templates checked since, once no check is running (a template's
    /// spawns are only all known when the checks it started are done).
    void checkPendingSpawns();
    /// Appends the spawn problems of a file (`self`: its template name, empty for a scene).
    void checkSpawns(SceneDef& def, const std::vector<SpawnDef>& spawns, const std::string& self);
    /// Objects one copy of the template makes, its spawns included; null when its spawns come
    /// back to a template of `chain` (which then holds the circle, "A", "B", "A").
    std::optional<std::uint64_t> objectsMade(const std::string& name, std::vector<std::string>& chain);

    std::filesystem::path root_;
    BuildList buildList_;
    std::vector<std::string> buildListErrors_;
    std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> templates_;
    int checkDepth_ = 0;                       ///< checks running (a template's check runs inside another's)
    std::vector<TemplateEntry*> spawnsToCheck_; ///< templates checked whose spawn checks wait
};

/// A template or scene name is a plain file name: letters, digits, ' ', '_', '-', '.', no "..".
[[nodiscard]] bool isValidSceneName(std::string_view name);

} // namespace pw
