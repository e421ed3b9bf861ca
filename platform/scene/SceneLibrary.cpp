#include "platform/scene/SceneLibrary.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pw {

bool isValidSceneName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ' ';
    });
}

SceneLibrary::SceneLibrary(std::filesystem::path root) : root_(std::move(root)) { readBuildList(); }

SceneLibrary::~SceneLibrary() = default;

std::string SceneLibrary::sceneFileLabel(std::string_view name) const {
    return fmt::format("{}/{}.json", root_.filename().string(), name);
}

std::string SceneLibrary::templateFileLabel(std::string_view name) const {
    return fmt::format("{}/templates/{}.json", root_.filename().string(), name);
}

std::optional<std::string> SceneLibrary::readFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot read the file ({})", std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the file";
        return std::nullopt;
    }
    return std::move(text).str();
}

// [SECTION] build list ---------------------------------------------------------------------------

void SceneLibrary::readBuildList() {
    buildList_ = {};
    buildList_.vocabulary = defaultVocabulary();
    std::string label = fmt::format("{}/build.json", root_.filename().string());
    auto fail = [&](std::string message) {
        buildListErrors_.push_back(fmt::format("{}: {}", label, message));
        logError("{}", buildListErrors_.back());
    };
    std::string error;
    auto text = readFile(root_ / "build.json", error);
    if (!text) {
        // Not there at all: the directory as it was given, so a mistyped path shows as typed.
        label = (root_ / "build.json").string();
        return fail(error);
    }
    Json j;
    try {
        j = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        return fail(fmt::format("{}: malformed JSON: {}", lineColumn(*text, e.byte > 0 ? e.byte - 1 : 0), e.what()));
    } catch (const Json::exception& e) {
        return fail(fmt::format("malformed JSON: {}", e.what()));
    }
    if (!j.is_object()) return fail("expected {\"scenes\": [...]}");
    for (auto& [key, value] : j.items()) {
        if (key == "scenes") {
            if (!value.is_array()) {
                fail("key scenes: expected a list of scene names");
                continue;
            }
            for (auto& s : value) {
                if (!s.is_string() || !isValidSceneName(s.get<std::string>())) {
                    fail(fmt::format("key scenes: {} is not a scene name", s.dump()));
                    continue;
                }
                auto name = s.get<std::string>();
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

int SceneLibrary::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.scenes.size(); ++i)
        if (buildList_.scenes[i] == name) return int(i);
    return -1;
}

void SceneLibrary::defineVocabulary(World& world) const {
    for (auto& tag : buildList_.vocabulary.tags) world.defineTag(tag);
    for (auto& [name, layer] : buildList_.vocabulary.layers) world.defineLayer(layer, name);
}

// [SECTION] scenes -------------------------------------------------------------------------------

SceneDef SceneLibrary::parseSceneFile(std::string_view name) const {
    std::string label = sceneFileLabel(name);
    if (!isValidSceneName(name)) {
        SceneDef def;
        def.file = label;
        def.errors.push_back(fmt::format("'{}' is not a scene name", name));
        return def;
    }
    std::string error;
    auto text = readFile(root_ / (std::string(name) + ".json"), error);
    if (!text) {
        SceneDef def;
        def.file = label;
        def.errors.push_back(fmt::format("{}: {}", label, error));
        return def;
    }
    return parseScene(*text, label, buildList_.vocabulary);
}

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

void SceneLibrary::check(SceneDef& def) {
    // The scratch World's batch is never closed: no hook of a checked object runs, and the World
    // frees everything without calling any (nothing was awoken).
    World scratch;
    defineVocabulary(scratch);
    scratch.beginBatch();
    BuildOptions options;
    options.templateExists = [this](std::string_view name) { return templateExists(name); };
    buildScene(scratch, def, options, def.errors);
}

SceneDef SceneLibrary::loadScene(std::string_view name) {
    SceneDef def = parseSceneFile(name);
    if (!def.errors.empty() && def.roots.empty()) return def;
    check(def);
    return def;
}

// [SECTION] templates ----------------------------------------------------------------------------

const SceneDef* SceneLibrary::findTemplate(std::string_view name, std::vector<std::string>* errors) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        auto entry = std::make_unique<TemplateEntry>();
        std::string label = templateFileLabel(name);
        entry->def.file = label;
        if (!isValidSceneName(name)) {
            entry->def.errors.push_back(fmt::format("'{}' is not a template name", name));
        } else {
            std::string error;
            std::filesystem::path file = root_ / "templates" / (std::string(name) + ".json");
            if (auto text = readFile(file, error))
                entry->def = parseTemplate(*text, label, buildList_.vocabulary);
            else
                entry->def.errors.push_back(fmt::format("{}: no such template ({})", label, error));
        }
        it = templates_.emplace(std::string(name), std::move(entry)).first;
        TemplateEntry& e = *it->second;
        if (!e.def.roots.empty()) {
            e.checking = true;
            check(e.def);
            e.checking = false;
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
    for (auto& entry : std::filesystem::directory_iterator(root_ / "templates", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        ++report.templates;
        (void)findTemplate(name, &report.problems);
    }
    return report;
}

} // namespace pw
