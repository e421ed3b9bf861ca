/*
 * Reads scene and template JSON into a SceneDef by one of two routes. The entry points first let
 * QuickParser fill a fresh SceneDef straight from parse events; if it gives up, that half-filled
 * result is dropped and the text is parsed again into a JSON tree. Parser then walks the tree,
 * adds a message for each problem it finds and carries on with the rest. The two routes have to
 * agree on what is sound, so a key or rule added to one is needed in the other. SceneBuilder uses
 * the object and component counts gathered on the way to reserve space.
 */
#include "platform/scene/SceneFile.h"

#include "platform/core/JsonInput.h"
#include "platform/core/Registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace pw {
namespace {

/// Deeper object nesting than this is refused (it would only come from a broken or hostile file).
constexpr int kMaxDepth = 64;

// Walks the JSON tree of one file. An instance remembers the ids seen so far, so it must not be
// reused for a second file. The tree is taken as mutable because component fields are moved out of
// it.
class Parser {
public:
    Parser(SceneDef& def, const SceneVocabulary& vocabulary) : def_(def), vocabulary_(vocabulary) {}

    // Fills one object and recurses into its children. Roots have depth 0. A bad key is reported
    // and skipped, so one pass can report several problems of the same object.
    void object(Json& j, ObjectDef& out, const std::string& parentPath, int depth, bool root) {
        // Counted before any check, so a refused object counts too.
        ++def_.objectCount;
        if (!j.is_object()) {
            // The name is unknown here, so a bad entry under Canvas is reported as "Canvas/?".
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
        // Set before the loop, as the messages below and the paths of the children are built from
        // it.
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
                // An empty tag list switches this check off. An unlisted tag is stored all the
                // same, with the error recorded beside it.
                if (!vocabulary_.tags.empty() && !vocabulary_.tags.contains(out.tag))
                    problem(out.path, fmt::format("key tag: tag '{}' is not in the tag list of scenes/build.json", out.tag));
            } else if (key == "layer") {
                readLayer(value, out);
            } else if (key == "active") {
                value_(value, out.active, out.path, key, ctx);
            } else if (key == "keep") {
                value_(value, out.keep, out.path, key, ctx);
                // Writing false on a child is accepted, as it asks for nothing.
                if (out.keep && !root) problem(out.path, "key keep: only root objects can be kept across loads");
            } else if (key == "standIn") {
                if (!value.is_string() || value.get<std::string>().empty()) {
                    problem(out.path, fmt::format("key standIn: expected the name of what it stands in for, got {}", value.dump()));
                    continue;
                }
                if (!root) problem(out.path, "key standIn: only a root object can stand in for a traveller");
                out.standIn = value.get<std::string>();
            } else if (key == "position") {
                value_(value, out.position, out.path, key, ctx);
            } else if (key == "rotation") {
                value_(value, out.rotation, out.path, key, ctx);
            } else if (key == "scale") {
                if (value_(value, out.scale, out.path, key, ctx) && (out.scale.x == 0 || out.scale.y == 0 || out.scale.z == 0))
                    problem(out.path, fmt::format("key scale: {} has a zero axis, which flattens the object to nothing "
                                                  "(every axis needs a non-zero number)", value.dump()));
            } else if (key == "components") {
                components(value, out);
            } else if (key == "children") {
                if (!value.is_array()) {
                    problem(out.path, fmt::format("key children: expected a list, got {}", jsonKindName(value)));
                    continue;
                }
                // An object at depth 62 may have children, which then sit at depth 63. An object
                // at depth 63 may not have the key at all, even with an empty list. That makes 64
                // levels.
                if (depth + 1 >= kMaxDepth) {
                    problem(out.path, fmt::format("children nested deeper than {} levels", kMaxDepth));
                    continue;
                }
                // Sized once before the recursion, so the reference each call holds to its slot
                // stays valid.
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

    // Reads a value through its codec and reports the codec's errors under the key's name. The
    // context is reused from key to key, so old errors are cleared first.
    template <class T>
    bool value_(const Json& j, T& out, const std::string& path, const std::string& key, FieldContext& ctx) {
        ctx.errors.clear();
        if (Codec<T>::read(j, out, ctx)) return true;
        for (auto& e : ctx.errors) problem(path, fmt::format("key {}: {}", key, e));
        return false;
    }

    // A whole number is accepted and kept as text: 7 becomes "7" and is referred to as "#7". A
    // refused id is cleared, which leaves the object without one but still in the result.
    void readId(const Json& j, ObjectDef& out) {
        if (j.is_string())
            out.id = j.get<std::string>();
        else if (j.is_number_integer())
            out.id = j.dump(); // the digits as the file gives them (18446744073709551615 stays that)
        else
            return problem(out.path, fmt::format("key id: expected a string, got {}", jsonKindName(j)));
        // '#' and '/' are the punctuation of "#id/Type"; an id holding a slash would be cut in the
        // wrong place when a reference is split.
        if (out.id.empty() || out.id.find('/') != std::string::npos || out.id.find('#') != std::string::npos) {
            problem(out.path, fmt::format("key id: '{}' is not a valid id (non-empty, without '/' or '#')", out.id));
            out.id.clear();
            return;
        }
        // The first object keeps the id and a later one loses it. The stored path lets the message
        // name the first.
        auto [it, inserted] = ids_.emplace(out.id, out.path);
        if (!inserted) {
            problem(out.path, fmt::format("key id: duplicate id '{}' (also used by object {})", out.id, it->second));
            out.id.clear();
        }
    }

    void readLayer(const Json& j, ObjectDef& out) {
        // Numbers must be written as integers: 3 passes, while 3.0 is a float to the JSON library
        // and is refused, as are -1 and 32.
        if (j.is_number()) {
            // Read as given: a huge unsigned number must not wrap to a small negative one.
            bool whole = j.is_number_unsigned() ? j.get<std::uint64_t>() <= 31
                         : j.is_number_integer() ? j.get<std::int64_t>() >= 0 && j.get<std::int64_t>() <= 31
                                                 : false;
            if (!whole) return problem(out.path, fmt::format("key layer: {} is not a layer (0 to 31)", j.dump()));
            out.layer = j.get<int>();
        } else if (j.is_string()) {
            auto name = j.get<std::string>();
            // Names are matched exactly, and the number comes from the vocabulary without a range
            // check.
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
            // Counted even when the entry is refused below, so the total can exceed the components
            // kept.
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
            // Turns false for fields of the wrong kind. The checks of the type still run, so the
            // problems of both are reported together.
            bool ok = true;
            for (auto& [key, value] : c.items()) {
                if (key == "type") continue;
                if (key == "fields") {
                    if (!value.is_object()) {
                        problem(out.path, fmt::format("{}: \"fields\" must be a record {{...}}, got {}", where, jsonKindName(value)));
                        ok = false;
                    } else {
                        // Moved to spare a copy of what may be a large tree; the source is not
                        // read again.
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
            // A type can be registered by name and still have no create function, and the builder
            // could make nothing from it.
            if (!cd.type->create) {
                problem(out.path, fmt::format("{}: this component type cannot be created from a file", where));
                continue;
            }
            // These problems are reported without dropping the component, unlike the two checks
            // above. The same holds for the spawn problems below.
            for (const std::string& late : TypeRegistry::lateBoundProblems(*cd.type)) {
                problem(out.path, fmt::format("{}: {}", where, late));
            }
            for (const std::string& spawn : TypeRegistry::spawnProblems(*cd.type)) {
                problem(out.path, fmt::format("{}: {}", where, spawn));
            }
            if (ok) out.components.push_back(std::move(cd));
        }
    }

    SceneDef& def_;
    const SceneVocabulary& vocabulary_;
    // Maps an id to the path of the object that first used it.
    std::map<std::string, std::string, std::less<>> ids_;
};

/// The quick path for sound files: nlohmann's SAX events go straight into the ObjectDefs, only the
/// component fields become JSON values (the registry reads those). It gives up, returning false,
/// on the first thing that is not plainly right (malformed JSON, an unknown key or type, a bad
/// value, a duplicate id or key, ...); the caller then runs the full parser above, which reports
/// every problem with its message. So this path never has to produce a message of its own.
class QuickParser {
public:
    using String = Json::string_t;

    // With templateFile set, the outermost JSON object is itself the root object; otherwise it
    // must be a record holding "objects".
    QuickParser(SceneDef& def, const SceneVocabulary& vocabulary, bool templateFile)
        : def_(def), vocabulary_(vocabulary), templateFile_(templateFile) {}

    // True means the whole text was accepted and the SceneDef is complete. On false it may be half
    // filled and must be thrown away.
    bool run(std::string_view text) {
        // A handler that returns false stops the parse at once, and this call then returns false.
        if (!Json::sax_parse(text.data(), text.data() + text.size(), this)) return false;
        if (!finished_) return false;
        // Paths wait until the end because an object's "name" may come after its "children" in the
        // text.
        for (ObjectDef& root : def_.roots) assignPaths(root, nullptr);
        // Ids unique in the file.
        std::sort(ids_.begin(), ids_.end());
        return std::adjacent_find(ids_.begin(), ids_.end()) == ids_.end();
    }

    // SAX interface ------------------------------------------------------------------------------
    bool null() { return inFields() ? put(Json(nullptr)) : false; }
    // Outside component fields, just "active" and "keep" take a boolean. Keep may be false on a
    // child but not true, as in the full parser.
    bool boolean(bool v) {
        if (inFields()) return put(Json(v));
        if (stack_.empty() || top().kind != Kind::Object) return false;
        Frame& f = top();
        if (f.key == Key::Active) f.object->active = v;
        else if (f.key == Key::Keep) {
            if (v && !f.root) return false;
            f.object->keep = v;
        } else return false;
        return true;
    }
    // The JSON library sends negative integers here and the others to number_unsigned.
    bool number_integer(Json::number_integer_t v) {
        if (inFields()) return put(Json(v));
        return number(double(v), static_cast<long long>(v), true, float(v));
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        if (inFields()) return put(Json(v));
        // Guards the cast to a signed type below: 9223372036854775808 is one above the limit and
        // would not fit. It applies to positions and scales as well, which then go through the
        // full parser.
        if (v > Json::number_unsigned_t(LLONG_MAX)) return false; // an id or layer that large: the full reader says so
        return number(double(v), static_cast<long long>(v), true, float(v));
    }
    // Passed on as not an integer, so 3.0 is refused as an id or layer but is fine in a position.
    bool number_float(Json::number_float_t v, const String&) {
        if (inFields()) return put(Json(v));
        return number(v, 0, false, float(v));
    }
    // The text is moved out where it is kept, which the event interface allows. Which slot
    // receives it depends on the innermost frame and its current key.
    bool string(String& s) {
        if (inFields()) return put(Json(std::move(s)));
        if (stack_.empty()) return false;
        Frame& f = top();
        if (f.kind == Kind::Component) {
            if (f.key != Key::Type) return false;
            f.typeName = std::move(s);
            return true;
        }
        if (f.kind != Kind::Object) return false;
        ObjectDef& o = *f.object;
        switch (f.key) {
        case Key::Id: return setId(o, std::move(s));
        case Key::Name: o.name = std::move(s); return true;
        case Key::StandIn:
            if (!f.root || s.empty()) return false;
            o.standIn = std::move(s);
            return true;
        case Key::Tag:
            if (!vocabulary_.tags.empty() && !vocabulary_.tags.contains(s)) return false;
            o.tag = std::move(s);
            return true;
        case Key::Layer: {
            auto it = vocabulary_.layers.find(s);
            if (it == vocabulary_.layers.end()) return false;
            o.layer = it->second;
            return true;
        }
        default: return false;
        }
    }
    bool binary(Json::binary_t&) { return false; }

    bool start_object(std::size_t) {
        // Counts objects and arrays together, inside component fields too. The matching end events
        // count back down.
        if (++jsonDepth_ > kMaxJsonDepth) return false;
        if (inFields()) return open(Json::object());
        if (stack_.empty()) {
            if (templateFile_) {
                def_.roots.resize(1);
                return beginObject(def_.roots[0], 0, true);
            }
            stack_.push_back(frame(Kind::Top));
            return true;
        }
        Frame& f = top();
        switch (f.kind) {
        case Kind::Roots:
            // Growing the list may move finished siblings but nothing that is in use: frames point
            // at objects still open, and a list does not grow while one of its elements is open.
            def_.roots.emplace_back();
            return beginObject(def_.roots.back(), 0, true);
        case Kind::Children: {
            // The object reference and the depth are taken from the frame first, because
            // beginObject pushes a frame and may move the whole stack, leaving f dangling.
            ObjectDef& parent = *f.object;
            int depth = f.depth;
            parent.children.emplace_back();
            return beginObject(parent.children.back(), depth, false);
        }
        case Kind::Components: {
            ++def_.componentCount;
            // Copied out before the push for the same reason.
            ObjectDef* owner = f.object;
            Frame c = frame(Kind::Component);
            c.object = owner;
            stack_.push_back(std::move(c));
            return true;
        }
        case Kind::Component:
            if (f.key != Key::Fields) return false;
            // Enters field mode: while fields_ is not empty, events build JSON values instead of
            // touching frames. The first entry points into this frame, which is sound because no
            // frame is pushed or popped until the fields have closed.
            f.fields = Json::object();
            fields_.clear();
            fields_.push_back(&f.fields);
            return true;
        default: return false;
        }
    }

    bool key(String& k) {
        if (inFields()) {
            // Held until the value arrives. One slot is enough, since a nested container is stored
            // under its key before its own keys come.
            pendingKey_ = std::move(k);
            return true;
        }
        Frame& f = top();
        Key key = Key::None;
        if (f.kind == Kind::Top) {
            if (k != "objects") return false;
            key = Key::Objects;
        } else if (f.kind == Kind::Object) {
            key = objectKey(k);
        } else if (f.kind == Kind::Component) {
            key = k == "type" ? Key::Type : k == "fields" ? Key::Fields : Key::None;
        }
        if (key == Key::None) return false;
        // Each key has its own bit: Id has the value 2 and so uses bit 4. The highest, Fields, is
        // 15, which fits the 32 bits.
        std::uint32_t bit = 1u << unsigned(key);
        if (f.seen & bit) return false; // a key given twice: the full parser decides what it means
        f.seen |= bit;
        f.key = key;
        return true;
    }

    bool end_object() {
        --jsonDepth_;
        if (inFields()) {
            // Closing the outermost fields object empties the list, which hands the following
            // events back to the frames.
            fields_.pop_back();
            return true;
        }
        Frame& f = top();
        if (f.kind == Kind::Top) {
            if (!(f.seen & (1u << unsigned(Key::Objects)))) return false;
            stack_.pop_back();
            finished_ = true;
            return true;
        }
        if (f.kind == Kind::Object) {
            stack_.pop_back();
            // The stack runs empty here for a template, whose root has no frame below it. In a
            // scene the Top frame remains.
            if (stack_.empty()) finished_ = true;
            return true;
        }
        if (f.kind == Kind::Component) {
            // The type is checked at the end of the component because "fields" may come before
            // "type" in the text.
            if (!(f.seen & (1u << unsigned(Key::Type)))) return false;
            const TypeInfo* type = findType(f.typeName);
            if (!type || !type->create) return false;
            // A late-bound use that does not check out: the full reader reports it.
            if (!type->lateBound.empty() && !TypeRegistry::lateBoundProblems(*type).empty()) return false;
            if (!type->spawns.empty() && !TypeRegistry::spawnProblems(*type).empty()) return false;
            ComponentDef cd;
            cd.type = type;
            cd.typeName = std::move(f.typeName);
            // Still null when the file gave no fields; cd.fields then keeps its initial value.
            if (f.fields.is_object()) cd.fields = std::move(f.fields);
            // The owner is read and the definition filled before the pop, which destroys the frame
            // f refers to.
            ObjectDef* owner = f.object;
            stack_.pop_back();
            owner->components.push_back(std::move(cd));
            return true;
        }
        return false;
    }

    bool start_array(std::size_t) {
        if (++jsonDepth_ > kMaxJsonDepth) return false;
        if (inFields()) return open(Json::array());
        if (stack_.empty()) return false;
        Frame& f = top();
        if (f.kind == Kind::Top) {
            if (f.key != Key::Objects) return false;
            stack_.push_back(frame(Kind::Roots));
            return true;
        }
        if (f.kind != Kind::Object) return false;
        // The kind is a placeholder until the switch sets it. The object is carried over so that
        // elements and the closing bracket can reach it.
        Frame a = frame(Kind::Top);
        a.object = f.object;
        switch (f.key) {
        // Numbers are written straight into the object through this pointer. Rotation differs: its
        // three angles go to euler_ and are converted when the array closes.
        case Key::Position: a.kind = Kind::Floats; a.floats = &f.object->position[0]; break;
        case Key::Scale: a.kind = Kind::Floats; a.floats = &f.object->scale[0]; break;
        case Key::Rotation: a.kind = Kind::Rotation; a.floats = euler_; break;
        case Key::Components: a.kind = Kind::Components; break;
        case Key::Children:
            if (f.depth + 1 >= kMaxDepth) return false;
            a.kind = Kind::Children;
            // This is the depth the children will have, not that of the object holding them.
            a.depth = f.depth + 1;
            break;
        default: return false;
        }
        stack_.push_back(std::move(a));
        return true;
    }

    bool end_array() {
        --jsonDepth_;
        if (inFields()) {
            fields_.pop_back();
            return true;
        }
        Frame& f = top();
        if (f.kind == Kind::Floats || f.kind == Kind::Rotation) {
            // Catches too few numbers; a fourth was already refused in number().
            if (f.count != 3) return false;
            // Position and scale share a kind, so the pointer tells them apart; a zero is fine in
            // a position but not in a scale.
            if (f.floats == &f.object->scale[0] && (f.floats[0] == 0 || f.floats[1] == 0 || f.floats[2] == 0)) return false;
            if (f.kind == Kind::Rotation) f.object->rotation = eulerToQuat(Vec3(euler_[0], euler_[1], euler_[2]));
        }
        stack_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    enum class Kind { Top, Roots, Object, Children, Components, Component, Floats, Rotation };
    // The values double as bit positions in Frame::seen, so there can be no more than 32.
    enum class Key : unsigned {
        None, Objects, Id, Name, Tag, Layer, Active, Keep, StandIn, Position, Rotation, Scale, Components, Children, Type, Fields
    };
    // One open object or array outside component fields. The stack of these is the parser's whole
    // notion of where it is, and key tells which slot the next value fills.
    struct Frame {
        Kind kind = Kind::Top;
        Key key = Key::None;
        // One bit per key already given, used to refuse repeats and to check for required keys.
        std::uint32_t seen = 0;
        ObjectDef* object = nullptr;
        int depth = 0;
        bool root = false;
        float* floats = nullptr;
        int count = 0;
        std::string typeName; ///< component frames
        Json fields; ///< null until the component gives "fields"
    };

    static Frame frame(Kind kind) {
        Frame f;
        f.kind = kind;
        return f;
    }

    // Branching on the length first leaves at most three comparisons per key. A new key must be
    // added under its own length; an unknown one gives None, which key() refuses.
    static Key objectKey(std::string_view k) {
        switch (k.size()) {
        case 2: return k == "id" ? Key::Id : Key::None;
        case 3: return k == "tag" ? Key::Tag : Key::None;
        case 4: return k == "name" ? Key::Name : k == "keep" ? Key::Keep : Key::None;
        case 5: return k == "layer" ? Key::Layer : k == "scale" ? Key::Scale : Key::None;
        case 6: return k == "active" ? Key::Active : Key::None;
        case 7: return k == "standIn" ? Key::StandIn : Key::None;
        case 8: return k == "position" ? Key::Position : k == "rotation" ? Key::Rotation : k == "children" ? Key::Children : Key::None;
        case 10: return k == "components" ? Key::Components : Key::None;
        default: return Key::None;
        }
    }

    Frame& top() { return stack_.back(); }
    [[nodiscard]] bool inFields() const { return !fields_.empty(); }

    bool beginObject(ObjectDef& o, int depth, bool root) {
        ++def_.objectCount;
        Frame f = frame(Kind::Object);
        f.object = &o;
        f.depth = depth;
        f.root = root;
        stack_.push_back(std::move(f));
        return true;
    }

    // Places a number by context: an element of a vector, an id or a layer. The vector takes the
    // float, the other two need an integer.
    bool number(double d, long long whole, bool integer, float value) {
        (void)d;
        if (stack_.empty()) return false;
        Frame& f = top();
        if (f.kind == Kind::Floats || f.kind == Kind::Rotation) {
            if (f.count >= 3 || !std::isfinite(value)) return false; // 1e39 overflows a float
            f.floats[f.count++] = value;
            return true;
        }
        if (f.kind != Kind::Object || !integer) return false;
        // Gives the same text as the full parser, so 7 and "7" name the same id and count as
        // duplicates.
        if (f.key == Key::Id) return setId(*f.object, std::to_string(whole));
        if (f.key == Key::Layer) {
            if (whole < 0 || whole > 31) return false;
            f.object->layer = int(whole);
            return true;
        }
        return false;
    }

    // Applies the same rules as readId, except for duplicates, which run() looks for once all the
    // ids are known.
    bool setId(ObjectDef& o, std::string id) {
        if (id.empty() || id.find('/') != std::string::npos || id.find('#') != std::string::npos) return false;
        o.id = std::move(id);
        return true;
    }

    // Field values: a small DOM builder with nlohmann's own rules (a repeated key overwrites).
    bool put(Json&& value) {
        // The last entry is the innermost open container, which is where the value belongs.
        Json& parent = *fields_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
        } else {
            parent[pendingKey_] = std::move(value);
        }
        return true;
    }
    // Stores the container in its parent first and then points at the stored one. That pointer
    // stays good, because the parent gains no further entries until this container has closed and
    // left the list.
    bool open(Json&& container) {
        Json& parent = *fields_.back();
        Json* slot;
        if (parent.is_array()) {
            parent.push_back(std::move(container));
            slot = &parent.back();
        } else {
            slot = &(parent[pendingKey_] = std::move(container));
        }
        fields_.push_back(slot);
        return true;
    }

    // Remembers up to 16 type names and searches them in order, which spares a registry lookup for
    // types that repeat. Names beyond that go to the registry each time.
    const TypeInfo* findType(const std::string& name) {
        for (auto& [n, t] : typeCache_)
            if (n == name) return t;
        const TypeInfo* t = TypeRegistry::find(name);
        if (typeCache_.size() < 16) typeCache_.emplace_back(name, t);
        return t;
    }

    // Goes from parent to child, because a child's path starts with its parent's finished one.
    void assignPaths(ObjectDef& o, const ObjectDef* parent) {
        o.path = parent ? parent->path + "/" + o.name : o.name;
        if (!o.id.empty()) ids_.push_back(o.id);
        for (ObjectDef& child : o.children) assignPaths(child, &o);
    }

    SceneDef& def_;
    const SceneVocabulary& vocabulary_;
    bool templateFile_;
    bool finished_ = false;
    int jsonDepth_ = 0;
    std::vector<Frame> stack_;
    // The open containers of the field values, outermost first; empty outside component fields.
    std::vector<Json*> fields_;
    String pendingKey_;
    // One buffer is enough, as a rotation array is closed and converted before another can open.
    float euler_[3] = {0, 0, 0};
    std::vector<std::pair<std::string, const TypeInfo*>> typeCache_;
    // Views into the finished ObjectDefs. They are taken after the parse, since a growing list
    // moves its objects and would leave views of short ids dangling.
    std::vector<std::string_view> ids_;
};

/// Parses JSON text; on failure records "file: line L, column C: malformed JSON: ..." (or the depth).
bool parseJson(std::string_view text, SceneDef& def, Json& out) {
    JsonProblem problem;
    // The qualified name calls the shared parser rather than this wrapper.
    auto j = pw::parseJson(text, problem);
    if (!j) {
        def.errors.push_back(fmt::format("{}: {}", def.file, describe(problem, text)));
        return false;
    }
    out = std::move(*j);
    return true;
}

} // namespace

// Sets layer names and leaves the tags alone. A layer without a name here, such as 3, can still be
// given by number.
SceneVocabulary defaultVocabulary() {
    SceneVocabulary v;
    for (auto& [name, layer] : std::initializer_list<std::pair<const char*, int>>{
             {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}})
        v.layers[name] = layer;
    return v;
}

SceneDef parseScene(std::string_view text, std::string file, const SceneVocabulary& vocabulary) {
    {
        // A separate SceneDef, so nothing from a failed quick attempt leaks into the full parse.
        // The file name is copied, as the second attempt needs it again.
        SceneDef quick;
        quick.file = file;
        if (QuickParser(quick, vocabulary, false).run(text)) return quick;
    }
    SceneDef def;
    def.file = std::move(file);
    Json j;
    // With malformed JSON there is no tree to walk, so the result holds that error and no roots.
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
        // Set before the type check, so an "objects" of the wrong kind is not also reported as
        // missing.
        sawObjects = true;
        if (!value.is_array()) {
            def.errors.push_back(fmt::format("{}: key objects: expected a list, got {}", def.file, jsonKindName(value)));
            continue;
        }
        // As with children, the list gets its full size first so that references to its elements
        // hold.
        def.roots.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) parser.object(value[i], def.roots[i], "", 0, true);
    }
    if (!sawObjects) def.errors.push_back(fmt::format("{}: missing key \"objects\"", def.file));
    return def;
}

// Follows the same two attempts as parseScene, but the document is itself the one root object,
// with no "objects" around it.
SceneDef parseTemplate(std::string_view text, std::string file, const SceneVocabulary& vocabulary) {
    {
        SceneDef quick;
        quick.file = file;
        if (QuickParser(quick, vocabulary, true).run(text)) return quick;
    }
    SceneDef def;
    def.file = std::move(file);
    Json j;
    if (!parseJson(text, def, j)) return def;
    Parser parser(def, vocabulary);
    // Once the JSON is well formed there is one root, even if the parser then refuses its
    // contents; the errors list tells whether it is usable.
    def.roots.resize(1);
    parser.object(j, def.roots[0], "", 0, true);
    return def;
}

} // namespace pw
