#include "platform/scene/SceneFile.h"

#include "platform/core/Registry.h"

#include <fmt/format.h>

namespace pw {
namespace {

/// Deeper object nesting than this is refused (it would only come from a broken or hostile file).
constexpr int kMaxDepth = 64;

class Parser {
public:
    Parser(SceneDef& def, const SceneVocabulary& vocabulary) : def_(def), vocabulary_(vocabulary) {}

    void object(Json& j, ObjectDef& out, const std::string& parentPath, int depth, bool root) {
        ++def_.objectCount;
        if (!j.is_object()) {
            out.path = parentPath.empty() ? "?" : parentPath + "/?";
            problem(out.path, fmt::format("expected an object {{...}}, got {}", jsonKindName(j)));
            return;
        }
        // The name comes first so that every message about this object can say where it is.
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string())
                out.name = it->get<std::string>();
            else
                problem(pathOf(parentPath, "?"), fmt::format("key name: expected a string, got {}", jsonKindName(*it)));
        }
        out.path = pathOf(parentPath, out.name);
        FieldContext ctx;
        for (auto& [key, value] : j.items()) {
            if (key == "name") continue;
            if (key == "id") {
                readId(value, out);
            } else if (key == "tag") {
                if (!value.is_string()) {
                    problem(out.path, fmt::format("key tag: expected a string, got {}", jsonKindName(value)));
                    continue;
                }
                out.tag = value.get<std::string>();
                if (!vocabulary_.tags.empty() && !vocabulary_.tags.contains(out.tag))
                    problem(out.path, fmt::format("key tag: tag '{}' is not in the tag list of scenes/build.json", out.tag));
            } else if (key == "layer") {
                readLayer(value, out);
            } else if (key == "active") {
                value_(value, out.active, out.path, key, ctx);
            } else if (key == "keep") {
                value_(value, out.keep, out.path, key, ctx);
                if (out.keep && !root) problem(out.path, "key keep: only root objects can be kept across loads");
            } else if (key == "position") {
                value_(value, out.position, out.path, key, ctx);
            } else if (key == "rotation") {
                value_(value, out.rotation, out.path, key, ctx);
            } else if (key == "scale") {
                value_(value, out.scale, out.path, key, ctx);
            } else if (key == "components") {
                components(value, out);
            } else if (key == "children") {
                if (!value.is_array()) {
                    problem(out.path, fmt::format("key children: expected a list, got {}", jsonKindName(value)));
                    continue;
                }
                if (depth + 1 >= kMaxDepth) {
                    problem(out.path, fmt::format("children nested deeper than {} levels", kMaxDepth));
                    continue;
                }
                out.children.resize(value.size());
                for (std::size_t i = 0; i < value.size(); ++i) object(value[i], out.children[i], out.path, depth + 1, false);
            } else {
                problem(out.path, fmt::format("unknown key '{}'", key));
            }
        }
    }

    void problem(const std::string& path, const std::string& message) {
        def_.errors.push_back(fmt::format("{}: object {}: {}", def_.file, path, message));
    }

private:
    static std::string pathOf(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    template <class T>
    void value_(const Json& j, T& out, const std::string& path, const std::string& key, FieldContext& ctx) {
        ctx.errors.clear();
        if (!Codec<T>::read(j, out, ctx))
            for (auto& e : ctx.errors) problem(path, fmt::format("key {}: {}", key, e));
    }

    void readId(const Json& j, ObjectDef& out) {
        if (j.is_string())
            out.id = j.get<std::string>();
        else if (j.is_number_integer())
            out.id = std::to_string(j.get<long long>());
        else
            return problem(out.path, fmt::format("key id: expected a string, got {}", jsonKindName(j)));
        if (out.id.empty() || out.id.find('/') != std::string::npos || out.id.find('#') != std::string::npos) {
            problem(out.path, fmt::format("key id: '{}' is not a valid id (non-empty, without '/' or '#')", out.id));
            out.id.clear();
            return;
        }
        auto [it, inserted] = ids_.emplace(out.id, out.path);
        if (!inserted) {
            problem(out.path, fmt::format("key id: duplicate id '{}' (also used by object {})", out.id, it->second));
            out.id.clear();
        }
    }

    void readLayer(const Json& j, ObjectDef& out) {
        if (j.is_number_integer()) {
            long long n = j.get<long long>();
            if (n < 0 || n > 31) return problem(out.path, fmt::format("key layer: {} is not a layer (0 to 31)", n));
            out.layer = int(n);
        } else if (j.is_string()) {
            auto name = j.get<std::string>();
            auto it = vocabulary_.layers.find(name);
            if (it == vocabulary_.layers.end()) return problem(out.path, fmt::format("key layer: unknown layer '{}'", name));
            out.layer = it->second;
        } else {
            problem(out.path, fmt::format("key layer: expected a layer number or name, got {}", jsonKindName(j)));
        }
    }

    void components(Json& j, ObjectDef& out) {
        if (!j.is_array()) return problem(out.path, fmt::format("key components: expected a list, got {}", jsonKindName(j)));
        for (std::size_t i = 0; i < j.size(); ++i) {
            Json& c = j[i];
            ++def_.componentCount;
            if (!c.is_object()) {
                problem(out.path, fmt::format("component {}: expected {{\"type\": ..., \"fields\": {{...}}}}, got {}", i,
                                              jsonKindName(c)));
                continue;
            }
            ComponentDef cd;
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) {
                problem(out.path, fmt::format("component {}: missing \"type\" (a component type name)", i));
                continue;
            }
            cd.typeName = type->get<std::string>();
            std::string where = fmt::format("component {}", cd.typeName);
            bool ok = true;
            for (auto& [key, value] : c.items()) {
                if (key == "type") continue;
                if (key == "fields") {
                    if (!value.is_object()) {
                        problem(out.path, fmt::format("{}: \"fields\" must be a record {{...}}, got {}", where, jsonKindName(value)));
                        ok = false;
                    } else {
                        cd.fields = std::move(value);
                    }
                } else {
                    problem(out.path, fmt::format("{}: unknown key '{}' (a component has \"type\" and \"fields\")", where, key));
                }
            }
            cd.type = TypeRegistry::find(cd.typeName);
            if (!cd.type) {
                problem(out.path, fmt::format("{}: unknown component type", where));
                continue;
            }
            if (!cd.type->create) {
                problem(out.path, fmt::format("{}: this component type cannot be created from a file", where));
                continue;
            }
            if (ok) out.components.push_back(std::move(cd));
        }
    }

    SceneDef& def_;
    const SceneVocabulary& vocabulary_;
    std::map<std::string, std::string, std::less<>> ids_;
};

/// Parses JSON text; on failure records "file: line L, column C: malformed JSON: ...".
bool parseJson(std::string_view text, SceneDef& def, Json& out) {
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 2: <reason>"
        auto colon = what.find(": ", what.find("column"));
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        def.errors.push_back(fmt::format("{}: {}: malformed JSON: {}", def.file, lineColumn(text, offset), reason));
        return false;
    } catch (const Json::exception& e) {
        // A number too large for any type, for instance; nlohmann gives no position for these.
        std::string what = e.what();
        auto bracket = what.find("] ");
        def.errors.push_back(fmt::format("{}: malformed JSON: {}", def.file, bracket == std::string::npos ? what : what.substr(bracket + 2)));
        return false;
    }
}

} // namespace

SceneVocabulary defaultVocabulary() {
    SceneVocabulary v;
    for (auto& [name, layer] : std::initializer_list<std::pair<const char*, int>>{
             {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}})
        v.layers[name] = layer;
    return v;
}

std::string lineColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

SceneDef parseScene(std::string_view text, std::string file, const SceneVocabulary& vocabulary) {
    SceneDef def;
    def.file = std::move(file);
    Json j;
    if (!parseJson(text, def, j)) return def;
    if (!j.is_object()) {
        def.errors.push_back(fmt::format("{}: expected {{\"objects\": [...]}}, got {}", def.file, jsonKindName(j)));
        return def;
    }
    Parser parser(def, vocabulary);
    bool sawObjects = false;
    for (auto& [key, value] : j.items()) {
        if (key != "objects") {
            def.errors.push_back(fmt::format("{}: unknown key '{}' (a scene file has \"objects\")", def.file, key));
            continue;
        }
        sawObjects = true;
        if (!value.is_array()) {
            def.errors.push_back(fmt::format("{}: key objects: expected a list, got {}", def.file, jsonKindName(value)));
            continue;
        }
        def.roots.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) parser.object(value[i], def.roots[i], "", 0, true);
    }
    if (!sawObjects) def.errors.push_back(fmt::format("{}: missing key \"objects\"", def.file));
    return def;
}

SceneDef parseTemplate(std::string_view text, std::string file, const SceneVocabulary& vocabulary) {
    SceneDef def;
    def.file = std::move(file);
    Json j;
    if (!parseJson(text, def, j)) return def;
    Parser parser(def, vocabulary);
    def.roots.resize(1);
    parser.object(j, def.roots[0], "", 0, true);
    return def;
}

} // namespace pw
