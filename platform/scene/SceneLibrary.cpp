/*
 * Turns names from the build list into parsed, checked scene and template definitions, and builds
 * those into a World. The constructor reads the build list first, since parsing needs its tags and
 * layers. A check builds a definition into a throwaway World; that build asks for the templates it
 * refers to, which are read, checked and cached through the same path, so checks nest. Spawn
 * counts are followed only after the outermost build is done, when the spawn lists it led to are
 * complete. Problems collect in the definition's own error list, while real builds write theirs to
 * the log.
 */
#include "platform/scene/SceneLibrary.h"

#include "platform/core/GameObject.h"
#include "platform/core/JsonInput.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace pw {

// Names are joined into file paths, so this test runs before a path is made from one: it has no
// slash to offer, and ".." is refused even inside a longer name. 128 bytes pass, 129 do not. The
// ranges are spelled out so the result does not depend on the locale.
bool isValidSceneName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ' ';
    });
}

SceneLibrary::SceneLibrary(std::filesystem::path root) : root_(std::move(root)) { readBuildList(); }

SceneLibrary::~SceneLibrary() = default;

// Only the last part of the root goes into the label: with root "game/scenes", "MainMenu" gives
// "scenes/MainMenu.json".
std::string SceneLibrary::sceneFileLabel(std::string_view name) const {
    return fmt::format("{}/{}.json", root_.filename().string(), name);
}

std::string SceneLibrary::templateFileLabel(std::string_view name) const {
    return fmt::format("{}/templates/{}.json", root_.filename().string(), name);
}

// [SECTION] build list ---------------------------------------------------------------------------

void SceneLibrary::readBuildList() {
    // Starts from the default vocabulary, so a build list that can't be read or parsed still
    // leaves usable tags and layers, with no scenes.
    buildList_ = {};
    buildList_.vocabulary = defaultVocabulary();
    std::string label = fmt::format("{}/build.json", root_.filename().string());
    // Captures the label by reference, so changing the label later changes the messages that
    // follow. Recording a problem does not stop the reading; the callers that must stop return
    // right after it.
    auto fail = [&](std::string message) {
        buildListErrors_.push_back(fmt::format("{}: {}", label, message));
        logError("{}", buildListErrors_.back());
    };
    std::string error;
    auto text = readDataFile(root_ / "build.json", error);
    if (!text) {
        // Not there at all: the directory as it was given, so a mistyped path shows as typed.
        label = (root_ / "build.json").string();
        return fail(error);
    }
    JsonProblem problem;
    auto parsed = parseJson(*text, problem);
    if (!parsed) return fail(describe(problem, *text));
    Json& j = *parsed;
    if (!j.is_object()) return fail("expected {\"scenes\": [...]}");
    // No return here: tags and layers are still read, so their problems are reported in the same
    // run.
    if (!j.contains("scenes")) fail("missing key \"scenes\" (the scene names in build order)");
    for (auto& [key, value] : j.items()) {
        if (key == "scenes") {
            if (!value.is_array()) {
                fail("key scenes: expected a list of scene names");
                continue;
            }
            // A run starts in the first scene: a list without one cannot run at all.
            if (value.empty()) fail("key scenes: the list is empty (a run starts in its first scene)");
            for (auto& s : value) {
                // The type test has to come first, because get<std::string>() throws on a value
                // that is not a string.
                if (!s.is_string() || !isValidSceneName(s.get<std::string>())) {
                    fail(fmt::format("key scenes: {} is not a scene name", s.dump()));
                    continue;
                }
                auto name = s.get<std::string>();
                // A repeated name keeps its first place, so the indexes of the others do not
                // shift: "A", "B", "A" gives A 0 and B 1.
                if (std::find(buildList_.scenes.begin(), buildList_.scenes.end(), name) != buildList_.scenes.end())
                    fail(fmt::format("key scenes: '{}' is listed twice", name));
                else
                    buildList_.scenes.push_back(name);
            }
        } else if (key == "tags") {
            if (!value.is_array()) {
                fail("key tags: expected a list of tag names");
                continue;
            }
            buildList_.tagsListed = true;
            // An empty tag set means that any tag is accepted. Giving a list ends that, even an
            // empty one, so these names must be in the set or objects that use them would be
            // refused.
            for (const char* tag : {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"})
                buildList_.vocabulary.tags.insert(tag);
            for (auto& t : value) {
                if (t.is_string())
                    buildList_.vocabulary.tags.insert(t.get<std::string>());
                else
                    fail(fmt::format("key tags: {} is not a tag name", t.dump()));
            }
        } else if (key == "layers") {
            if (!value.is_object()) {
                fail("key layers: expected {\"LayerName\": number, ...}");
                continue;
            }
            for (auto& [name, layer] : value.items()) {
                // Compared as long long before it is narrowed to int: 4294967304 is refused here,
                // where a plain int conversion would typically turn it into 8.
                if (!layer.is_number_integer() || layer.get<long long>() < 0 || layer.get<long long>() > 31)
                    fail(fmt::format("key layers: layer '{}' needs a number from 0 to 31, got {}", name, layer.dump()));
                else
                    buildList_.vocabulary.layers[name] = layer.get<int>();
            }
        } else {
            fail(fmt::format("unknown key '{}' (build.json has \"scenes\", \"tags\" and \"layers\")", key));
        }
    }
}

// The position in the list is the index, and the list holds no duplicates, so the first match is
// the only one. The comparison is case-sensitive.
int SceneLibrary::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.scenes.size(); ++i)
        if (buildList_.scenes[i] == name) return int(i);
    return -1;
}

// Scratch Worlds get their tags and layers through this too, so a file is checked against the same
// names that a World set up by this call knows.
void SceneLibrary::defineVocabulary(World& world) const {
    for (auto& tag : buildList_.vocabulary.tags) world.defineTag(tag);
    for (auto& [name, layer] : buildList_.vocabulary.layers) world.defineLayer(layer, name);
}

// [SECTION] scenes -------------------------------------------------------------------------------

SceneDef SceneLibrary::parseSceneFile(std::string_view name) const {
    // Both failures below give a definition with one error and no roots, which loadScene takes as
    // nothing to check. The function reads only the root path and the vocabulary, both set during
    // construction.
    std::string label = sceneFileLabel(name);
    if (!isValidSceneName(name)) {
        SceneDef def;
        def.file = label;
        def.errors.push_back(fmt::format("'{}' is not a scene name", name));
        return def;
    }
    std::string error;
    auto text = readDataFile(root_ / (std::string(name) + ".json"), error);
    if (!text) {
        SceneDef def;
        def.file = label;
        def.errors.push_back(fmt::format("{}: {}", label, error));
        return def;
    }
    return parseScene(*text, label, buildList_.vocabulary);
}

// Problems are logged and not returned, so the caller sees only the roots that came out. The
// templateExists callback can read and check a template not asked for before, in the middle of
// this build.
std::vector<GameObject*> SceneLibrary::build(World& world, const SceneDef& def, Transform* parent, bool clone) {
    BuildOptions options;
    options.parent = parent;
    options.cloneNames = clone;
    options.templateExists = [this](std::string_view name) { return templateExists(name); };
    std::vector<std::string> errors;
    auto roots = buildScene(world, def, options, errors);
    for (auto& e : errors) logError("{}", e);
    return roots;
}

std::vector<GameObject*> SceneLibrary::buildLoaded(World& world, const SceneDef& def, std::vector<StandInUse>& standIns) {
    BuildOptions options;
    options.templateExists = [this](std::string_view name) { return templateExists(name); };
    options.replacementFor = [&world](std::string_view standIn) { return world.traveller(standIn); };
    options.askChoosers = true;
    options.standIns = &standIns;
    std::vector<std::string> errors;
    auto roots = buildScene(world, def, options, errors);
    for (auto& e : errors) logError("{}", e);
    return roots;
}

// The order matters: building gathers this file's spawns and queues newly met templates, the queue
// is then worked off, and last the file's own spawns are followed. The empty name tells
// checkSpawns that no template can lead back to this file.
void SceneLibrary::check(SceneDef& def) {
    std::vector<SpawnDef> spawns;
    checkBuild(def, spawns);
    checkPendingSpawns();
    checkSpawns(def, spawns, {});
}

void SceneLibrary::checkBuild(SceneDef& def, std::vector<SpawnDef>& spawns) {
    // The scratch World's batch is never closed: no hook of a checked object runs, and the World
    // frees everything without calling any (nothing was awoken).
    World scratch;
    defineVocabulary(scratch);
    scratch.beginBatch();
    BuildOptions options;
    options.templateExists = [this](std::string_view name) { return templateExists(name); };
    // Only checking builds ask for the spawn list; it is the input of the counting below.
    options.spawns = &spawns;
    // While this is above zero, templates found through the callback are queued and their spawns
    // not followed yet. Nested checks raise it further, so only a call made outside any check sees
    // zero.
    ++checkDepth_;
    buildScene(scratch, def, options, def.errors);
    --checkDepth_;
}

// [SECTION] spawns -------------------------------------------------------------------------------

namespace {

// Stands for a count too large for 64 bits. Sums and products stick at it instead of wrapping
// round to a small number that would pass the limit; zero copies of such a template still make 0.
constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();

std::uint64_t timesOrNoEnd(std::uint64_t a, std::uint64_t b) {
    std::uint64_t out;
    return __builtin_mul_overflow(a, b, &out) ? kNoEnd : out;
}

std::uint64_t plusOrNoEnd(std::uint64_t a, std::uint64_t b) {
    std::uint64_t out;
    return __builtin_add_overflow(a, b, &out) ? kNoEnd : out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " -> ") + n;
    return out;
}

} // namespace

void SceneLibrary::checkPendingSpawns() {
    // Checking one template's spawns may need a template that was checked with it: every
    // template's spawns are known before the first of them is followed.
    auto pending = std::move(spawnsToCheck_);
    // The loop runs over the local list, so the member is empty and ready for later checks. The
    // pointers stay good because the map holds entries by unique_ptr and none is erased.
    spawnsToCheck_.clear();
    for (TemplateEntry* e : pending) checkSpawns(e->def, e->spawns, e->name);
}

// Walks the spawns depth first, with `chain` holding the templates entered on the way down. On a
// circle the callers return without popping, so the chain reaches checkSpawns intact.
std::optional<std::uint64_t> SceneLibrary::objectsMade(const std::string& name, std::vector<std::string>& chain) {
    if (auto at = std::find(chain.begin(), chain.end(), name); at != chain.end()) {
        // Drops the way into the circle: with chain S, A, B and name A, the result is A, B, A.
        chain.erase(chain.begin(), at);
        chain.push_back(name);
        return std::nullopt;
    }
    auto it = templates_.find(name);
    if (it == templates_.end()) return 0; // never found: nothing of it is made
    TemplateEntry& e = *it->second;
    // A finished total is kept, so a template reached by many routes is counted once. A template
    // that leads into a circle gets no total and is walked again.
    if (e.made) return e.made;
    chain.push_back(name);
    // Its own objects plus those of its spawns: 3 objects that spawn 10 copies of a 2-object
    // template make 3 + 10 * 2 = 23.
    std::uint64_t total = e.def.objectCount;
    for (const SpawnDef& s : e.spawns) {
        auto each = objectsMade(s.templateName, chain);
        if (!each) return std::nullopt;
        total = plusOrNoEnd(total, timesOrNoEnd(s.count, *each));
    }
    chain.pop_back();
    e.made = total;
    return total;
}

void SceneLibrary::checkSpawns(SceneDef& def, const std::vector<SpawnDef>& spawns, const std::string& self) {
    constexpr std::uint64_t limit = World::kMaxInstantiatedPerFrame;
    // Counts spawned copies only, not the objects of the file itself. The sum runs over all its
    // spawns, since they share one frame's limit.
    std::uint64_t total = 0;
    for (const SpawnDef& s : spawns) {
        std::vector<std::string> chain;
        // Starting with the template's own name catches direct self-spawning: A spawning A gives
        // "A -> A". A scene puts nothing here, so a template of the same name is not mistaken for
        // it.
        if (!self.empty()) chain.push_back(self);
        auto each = objectsMade(s.templateName, chain);
        if (!each) {
            def.errors.push_back(fmt::format("{}: field {}: templates spawn each other in a circle ({}): copies would be "
                                             "made without end",
                                             s.where, s.templateField, joined(chain)));
            continue;
        }
        std::uint64_t made = timesOrNoEnd(s.count, *each);
        // Tested after the circle check, so circles are still reported once the limit is passed.
        // With a limit of 1000, spawns making 600, 300 and 200 give one message, at the third,
        // naming 200 objects and a total of 1100.
        if (total > limit) continue; // said already
        total = plusOrNoEnd(total, made);
        if (total <= limit) continue;
        // Points at the field that sets the count, or at the template field when the spawner names
        // no count field.
        std::string field = s.countField.empty() ? s.templateField : s.countField;
        std::string objects = made == kNoEnd ? std::string("more objects than can be counted") : fmt::format("{} objects", made);
        def.errors.push_back(fmt::format("{}: field {}: {} cop{} of '{}' make {}{}, more than the {} one frame may "
                                         "instantiate",
                                         s.where, field, s.count, s.count == 1 ? "y" : "ies", s.templateName, objects,
                                         made == total ? "" : fmt::format(" ({} with the spawns before)", total), limit));
    }
}

SceneDef SceneLibrary::loadScene(std::string_view name) {
    SceneDef def = parseSceneFile(name);
    // A file that parsed in part is still checked, so its build problems join its parse problems.
    // Without roots there is nothing to build.
    if (!def.errors.empty() && def.roots.empty()) return def;
    check(def);
    return def;
}

// [SECTION] templates ----------------------------------------------------------------------------

const SceneDef* SceneLibrary::findTemplate(std::string_view name, std::vector<std::string>* errors) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        // Failures are cached as well: a later call returns the same errors without reading the
        // disk again.
        auto entry = std::make_unique<TemplateEntry>();
        entry->name = std::string(name);
        std::string label = templateFileLabel(name);
        entry->def.file = label;
        if (!isValidSceneName(name)) {
            entry->def.errors.push_back(fmt::format("'{}' is not a template name", name));
        } else {
            std::string error;
            std::filesystem::path file = root_ / "templates" / (std::string(name) + ".json");
            std::error_code ec;
            if (auto text = readDataFile(file, error))
                entry->def = parseTemplate(*text, label, buildList_.vocabulary);
            else if (!std::filesystem::exists(file, ec))
                entry->def.errors.push_back(fmt::format("{}: no such template ({})", label, error));
            else
                entry->def.errors.push_back(fmt::format("{}: {}", label, error));
        }
        // The entry must be in the map before its check starts. A template that refers to itself
        // asks for its own name during that check, and without the entry would be read and checked
        // again without end.
        it = templates_.emplace(std::string(name), std::move(entry)).first;
        TemplateEntry& e = *it->second;
        if (!e.def.roots.empty()) {
            e.checking = true;
            checkBuild(e.def, e.spawns);
            e.checking = false;
            spawnsToCheck_.push_back(&e);
            // Inside another check the queue is left for the outermost one, so until then the
            // answer below rests on this template's parse and build problems alone.
            if (checkDepth_ == 0) checkPendingSpawns();
        }
    }
    TemplateEntry& e = *it->second;
    if (e.checking) return &e.def; // refers to itself: its own check decides
    if (!e.def.ok()) {
        if (errors) errors->insert(errors->end(), e.def.errors.begin(), e.def.errors.end());
        return nullptr;
    }
    return &e.def;
}

GameObject* SceneLibrary::instantiate(World& world, std::string_view name, Transform* parent) {
    std::vector<std::string> errors;
    const SceneDef* def = findTemplate(name, &errors);
    if (!def) {
        for (auto& e : errors) logError("{}", e);
        logError("instantiate {}: the template is missing or broken", name);
        return nullptr;
    }
    // The template is found and checked before the batch opens, so a failure leaves the World
    // untouched. The build needs the open batch, and closing it runs awake and enable on the
    // finished copy.
    world.beginBatch();
    auto roots = build(world, *def, parent, true);
    world.endBatch();
    return roots.empty() ? nullptr : roots.front();
}

// [SECTION] checking everything ------------------------------------------------------------------

CheckReport SceneLibrary::checkAll() {
    CheckReport report;
    report.problems = buildListErrors_;
    for (auto& name : buildList_.scenes) {
        SceneDef def = loadScene(name);
        ++report.scenes;
        report.problems.insert(report.problems.end(), def.errors.begin(), def.errors.end());
    }
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a templates directory that can't be opened gives an empty loop instead
    // of an exception. Subdirectories are not entered.
    for (auto& entry : std::filesystem::directory_iterator(root_ / "templates", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        // Counted before the lookup, so broken templates count too. Templates already checked
        // through a scene come from the cache, yet their errors are still added to the report
        // here.
        ++report.templates;
        (void)findTemplate(name, &report.problems);
    }
    return report;
}

} // namespace pw
