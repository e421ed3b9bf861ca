// The scene loader: every field kind through a file and back, broken files with their messages,
// all-or-nothing loads, references, templates, and the order of hooks in a loaded scene.

#include "SceneTestSupport.h"

#include "platform/core/Binding.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonInput.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/stat.h>

#include <filesystem>

namespace pw {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// [SECTION] test components ----------------------------------------------------------------------

enum class Flavour { Sweet, Sour, Bitter };

// A nested record rather than a component: describe() hands its fields to the registry, so a
// problem inside one gets a path of its own, such as trays[0].cups for a string in the first
// tray's number.
struct Tray {
    int cups = 0;
    std::string label;
    Flavour flavour = Flavour::Sweet;
    static void describe(Fields<Tray>& f) { f.field("cups", &Tray::cups).field("label", &Tray::label).field("flavour", &Tray::flavour); }
    bool operator==(const Tray&) const = default;
};

// Holds a field of each kind the tests send through a file. The defaults matter: a key absent from
// "fields" leaves the member as it is here, so a test that expects a value has to write one that
// differs from the default.
class Everything : public Component {
public:
    int whole = 0;
    float number = 0;
    bool flag = false;
    std::string text;
    Flavour flavour = Flavour::Sweet;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    // The real part w comes first, so {1, 0, 0, 0} is the identity rotation.
    Quat turn{1, 0, 0, 0};
    Color tint;
    std::vector<int> list;
    std::vector<std::string> names;
    Tray tray;
    std::vector<Tray> trays;
    Ref<GameObject> other;
    Ref<Everything> partner;
    TemplateRef prefab;
    std::vector<Binding> onClick;
    // Running sum of the arguments given to poke(). It is not registered as a field, so a file can
    // neither set it nor carry it over; a non-zero value proves that a binding really called the
    // operation.
    int poked = 0;
    void poke(int n) { poked += n; }
    // Does nothing on purpose. It gives bindings an operation with a string argument, so that the
    // reading of "args" can be checked without a side effect.
    void hello(std::string) {}
};

/// Records the order of hooks across a loaded scene.
class Recorder : public Component {
public:
    // Shared by all recorders and static, so entries made by destroyed components can still be
    // read after their scene is gone. It also outlives a single test, which is why the fixture's
    // constructor empties it.
    static inline std::vector<std::string> log;
    std::string label;
    Ref<GameObject> seen;
    // The name is added only if the reference already resolves at this moment, so "awake a sees B"
    // proves both the order of hooks and that references were filled in before awake().
    void awake() override { log.push_back("awake " + label + (seen ? " sees " + seen->name() : "")); }
    void onEnable() override { log.push_back("enable " + label); }
    void start() override { log.push_back("start " + label); }
    void onDisable() override { log.push_back("disable " + label); }
    void onDestroy() override { log.push_back("destroy " + label); }
};

/// Asks for a load from inside its own update and goes on using itself afterwards.
class LoadsFromUpdate : public Component {
public:
    int target = 1;
    int afterCall = 0;
    // Static because the component dies with its scene at the end of the frame in which it asks
    // for the load; a member could not be read afterwards.
    static inline int ranAfterLoad = 0;
    void update() override {
        // The manager is reached through the world's services, so a SceneManager must exist for
        // that world; without one the request is skipped and only the counters move.
        if (auto* s = world().services().get<SceneManager>()) s->loadScene(target);
        afterCall += 1; // still alive: the load waits for the frame's safe point
        // Copies the member out after the call. If the load replaced the scene at once, this line
        // would touch a destroyed component.
        ranAfterLoad = afterCall;
    }
};

/// Loads in the background from a timed sequence and keeps what it saw.
class AsyncWatcher : public Component {
public:
    std::string scene;
    // Static like the recorder's log, so a test has to clear both this and `finished` before it
    // loads the watcher's scene.
    static inline std::vector<float> progress;
    static inline bool finished = false;
    void start() override { startSequence(run()); }
    Sequence run() {
        // The object that carries this component must be kept across loads. Otherwise the load
        // being watched would destroy the sequence together with the old scene, and the final
        // progress would never be recorded.
        auto op = world().services().get<SceneManager>()->loadSceneAsync(scene);
        while (!op->isDone()) {
            // One sample per frame, taken before waiting. The loop ends without a sample of the
            // finished state, so the last value is added after it.
            progress.push_back(op->progress());
            co_await nextFrame();
        }
        progress.push_back(op->progress());
        finished = op->succeeded();
    }
};

PW_REGISTER_COMPONENT(Everything) {
    // These names are the form the enum takes in a scene file, and an unknown name is answered
    // with the whole list in this order: "one of: Sweet, Sour, Bitter".
    registerEnum<Flavour>("Flavour", {{"Sweet", Flavour::Sweet}, {"Sour", Flavour::Sour}, {"Bitter", Flavour::Bitter}});
    // The string is the key in the file and in problem messages; the member pointer gives the type
    // that the value is checked against. A member left out here is an unknown field to the loader.
    type.field("whole", &Everything::whole)
        .field("number", &Everything::number)
        .field("flag", &Everything::flag)
        .field("text", &Everything::text)
        .field("flavour", &Everything::flavour)
        .field("v2", &Everything::v2)
        .field("v3", &Everything::v3)
        .field("v4", &Everything::v4)
        .field("turn", &Everything::turn)
        .field("tint", &Everything::tint)
        .field("list", &Everything::list)
        .field("names", &Everything::names)
        .field("tray", &Everything::tray)
        .field("trays", &Everything::trays)
        .field("other", &Everything::other)
        .field("partner", &Everything::partner)
        .field("prefab", &Everything::prefab)
        .field("onClick", &Everything::onClick)
        .op("poke", &Everything::poke)
        .op("hello", &Everything::hello);
}
PW_REGISTER_COMPONENT(Recorder) { type.field("label", &Recorder::label).field("seen", &Recorder::seen); }
PW_REGISTER_COMPONENT(LoadsFromUpdate) { type.field("target", &LoadsFromUpdate::target); }
PW_REGISTER_COMPONENT(AsyncWatcher) { type.field("scene", &AsyncWatcher::scene); }

/// Components that reach partners by name: a sound declaration (a type still to come, a
/// registered type's own field), a misspelt type and a field the registered type lacks.
class ReachesLater : public Component {};
class ReachesMisspelt : public Component {};
// Announces a component type by name without registering it. That is what makes "Lantern"
// acceptable in a late-bound declaration, while "Lanter", neither registered nor announced, is
// reported.
PW_COMPONENT_TO_COME(Lantern, "Lantern");
// Both declarations hold: Lantern is announced, and since it has no registered fields yet, "wick"
// raises no complaint; Everything is registered and does have "flavour".
PW_REGISTER_COMPONENT(ReachesLater) { type.lateBound("Lantern", {"wick"}).lateBound("Everything", {"flavour"}); }
// Each declaration fails in its own way: the first names no known type, the second a known type
// without such a field ("flavor" against "flavour"). Both come out as problems of the object that
// carries the component.
PW_REGISTER_COMPONENT(ReachesMisspelt) { type.lateBound("Lanter", {"wick"}).lateBound("Everything", {"flavor"}); }

/// Copies a template by itself, `copies` at a time: declared, so the loader follows what it makes.
class Sprinkler : public Component {
public:
    TemplateRef drop;
    // The default counts as well: a file that gives only "drop" declares one copy, which is enough
    // to close a circle of templates.
    int copies = 1;
};
/// Declares spawns with a field it lacks and one of the wrong kind.
class Leaky : public Component {
public:
    TemplateRef drop;
    std::string label;
};
// spawns() names the template field and the count field. With these the loader can multiply out
// how many objects a scene would make before anything is instantiated.
PW_REGISTER_COMPONENT(Sprinkler) { type.field("drop", &Sprinkler::drop).field("copies", &Sprinkler::copies).spawns("drop", "copies"); }
// The fields themselves are sound; only the spawn declarations are wrong. "label" is a string and
// cannot be a count, and "hose" is not a field of this type.
PW_REGISTER_COMPONENT(Leaky) { type.field("drop", &Leaky::drop).field("label", &Leaky::label).spawns("drop", "label").spawns("hose"); }

// [SECTION] fixture ------------------------------------------------------------------------------

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() {
        // Many tests load broken files deliberately, so their errors go to the sink below instead
        // of stderr. The destructor turns the echo on again for whatever runs next in the process.
        Log::setEchoToStderr(false);
        // Captures `this`, so the sink must be removed before the fixture is gone; a later error
        // would otherwise write into a dead vector. Only messages of level Error are kept.
        sink_ = Log::addSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) logErrors.emplace_back(text);
        });
        Recorder::log.clear();
        // The order gives the build indices: Menu 0, Level 1, Broken 2. Broken has no file until a
        // test writes one. "Ground" is the name by which files can ask for layer 8.
        dir.write("build.json", R"({"scenes": ["Menu", "Level", "Broken"], "layers": {"Ground": 8}})");
        // Two objects, a count the spawn arithmetic relies on. "#lid" is an id inside the
        // template, so each copy has to resolve it to its own child.
        dir.templ("Crate", R"({"id": "crate", "name": "Crate",
            "components": [{"type": "Everything", "fields": {"other": "#lid", "whole": 7}}],
            "children": [{"id": "lid", "name": "Lid", "position": [0, 1, 0]}]})");
        dir.scene("Menu", R"({"objects": [{"id": "m", "name": "MenuRoot", "components": [{"type": "Recorder", "fields": {"label": "menu"}}]}]})");
        dir.scene("Level", R"({"objects": [{"id": "l", "name": "LevelRoot", "components": [{"type": "Recorder", "fields": {"label": "level"}}]}]})");
    }
    // Runs before any member is destroyed, so the world is still there to take the listener back.
    // A listener_ of 0 means that recordEvents() was never called.
    ~SceneLoaderTest() override {
        if (listener_) world.events().unlisten(listener_);
        Log::removeSink(sink_);
        Log::setEchoToStderr(true);
    }

    // Call this before the load of interest and at most once per test: earlier events are not
    // kept, and only one listener number is remembered for the destructor.
    void recordEvents() {
        listener_ = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    // Gives an event's "text" if it has one, and its whole JSON otherwise. Errors therefore
    // compare as plain messages, while scene events compare as complete records.
    [[nodiscard]] std::vector<std::string> eventsOf(const std::string& type) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["type"] == type) out.push_back(e.contains("text") ? e["text"].get<std::string>() : e.dump());
        return out;
    }
    /// Problems of a scene file written under `name` (scene "Broken" of the build list).
    std::vector<std::string> problemsOf(std::string_view text) {
        dir.scene("Broken", text);
        // Asks the library, not the manager, so the file is read and checked without replacing the
        // scene in the world. Scene files are read afresh on each call, which lets a loop rewrite
        // the same name case after case.
        return scenes().library().loadScene("Broken").errors;
    }
    // Creates the manager on first use, so that a test can replace the build list, scenes or
    // templates beforehand. Creating it is also what lets this world instantiate templates by
    // name, hence the bare calls in some tests.
    SceneManager& scenes() {
        if (!manager_) manager_ = std::make_unique<SceneManager>(world, dir.root());
        return *manager_;
    }

    test::SceneDir dir;
    World world;
    std::vector<Json> events;
    std::vector<std::string> logErrors;

private:
    // Declared after `world` and `dir`, so it is destroyed before them; the manager works on that
    // world and must not outlive it.
    std::unique_ptr<SceneManager> manager_;
    int listener_ = 0;
    int sink_ = 0;
};

// [SECTION] round trips --------------------------------------------------------------------------

TEST_F(SceneLoaderTest, EveryFieldKindReadsBackWhatWasWritten) {
    // A component set up in code, written out through the registry, loaded from a file, written again.
    World source;
    // Built in a world of its own. The file is later loaded into the fixture's world, so nothing
    // found there can be left over from the objects set up here.
    GameObject& a = source.createObject("A");
    GameObject& b = source.createObject("B");
    auto* e = a.addComponent<Everything>();
    auto* partner = b.addComponent<Everything>();
    e->whole = -42;
    e->number = 2.5f;
    e->flag = true;
    // A character outside ASCII and embedded quotes make sure that encoding and escaping survive
    // the file.
    e->text = "héllo \"quoted\"";
    e->flavour = Flavour::Bitter;
    e->v2 = {1, -2};
    e->v3 = {0.5f, 1.5f, -3};
    e->v4 = {1, 2, 3, 4};
    e->turn = eulerToQuat({10, 20, 30});
    e->tint = {0.25f, 0.5f, 0.75f, 1};
    e->list = {3, 1, 2};
    e->names = {"x", "", "z"};
    e->tray = {4, "tea", Flavour::Sour};
    e->trays = {{1, "one", Flavour::Sweet}, {2, "two", Flavour::Bitter}};
    // Has to name a template that exists in the directory, or the load would fail with "unknown
    // template".
    e->prefab = {"Crate"};
    // Turns the registered members into the JSON of a "fields" record. The references and bindings
    // were left empty in code and are filled in by hand below.
    Json fields = writeFields(typeOf<Everything>().fields, e);
    // References are written as paths; the file names them by id.
    fields["other"] = "#b";
    fields["partner"] = "#b/Everything";
    // The first binding gives its arguments as a list, the second as a bare "hi", which the loader
    // has to read as the one-item list ["hi"].
    fields["onClick"] = Json::parse(R"([{"target": "#b/Everything", "call": "poke", "args": [3]},
                                        {"target": "#a", "call": "hello", "args": "hi"}])");
    (void)partner;
    Json file = {{"objects", Json::array({{{"id", "a"}, {"name", "A"}, {"components", Json::array({{{"type", "Everything"}, {"fields", fields}}})}},
                                          {{"id", "b"}, {"name", "B"}, {"components", Json::array({{{"type", "Everything"}}})}}})}};
    dir.scene("Menu", file.dump(2));
    ASSERT_TRUE(scenes().loadScene("Menu")) << ::testing::PrintToString(logErrors);

    GameObject* la = world.find("A");
    GameObject* lb = world.find("B");
    ASSERT_TRUE(la && lb);
    auto* loaded = la->getComponent<Everything>();
    Json back = writeFields(typeOf<Everything>().fields, loaded);
    // Written out again from the source component because `fields` has been edited since: it holds
    // "#b" ids, while a written reference is a path. The keys for references and bindings are
    // therefore missing from the loop and checked one by one.
    Json want = writeFields(typeOf<Everything>().fields, e);
    for (const char* key : {"whole", "number", "flag", "text", "flavour", "v2", "v3", "v4", "turn", "tint", "list",
                            "names", "tray", "trays", "prefab"})
        EXPECT_EQ(back[key], want[key]) << key;
    EXPECT_EQ(loaded->other.get(), lb);
    EXPECT_EQ(loaded->partner.get(), lb->getComponent<Everything>());
    // Shows the difference between the two forms: the file said "#b" and "#b/Everything", and
    // writing the loaded component gives hierarchy paths.
    EXPECT_EQ(back["other"], "B");
    EXPECT_EQ(back["partner"], "B/Everything");
    ASSERT_EQ(loaded->onClick.size(), 2u);
    EXPECT_EQ(loaded->onClick[0].target.get(), lb->getComponent<Everything>());
    EXPECT_EQ(loaded->onClick[1].args, Json::array({"hi"}));
    invokeAll(loaded->onClick);
    // Follows from the binding's argument: poked starts at 0 and poke(3) on B adds 3. The second
    // binding calls hello() on A and leaves no trace.
    EXPECT_EQ(lb->getComponent<Everything>()->poked, 3);
}

TEST_F(SceneLoaderTest, ObjectKeysAndHierarchyAreKept) {
    dir.scene("Menu", R"({"objects": [
        {"id": "root", "name": "Root", "tag": "Player", "layer": "Ground", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "children": [{"name": "First", "layer": 5}, {"name": "Second", "active": false, "children": [{"name": "Deep"}]}, {"name": "Third"}]}]})");
    ASSERT_TRUE(scenes().loadScene("Menu"));
    GameObject* root = world.find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag(), "Player");
    // "Ground" was given by name and looked up in the build list's layers, giving 8; the child
    // First below gives the number 5 directly.
    EXPECT_EQ(root->layer(), 8);
    EXPECT_EQ(root->transform().localPosition(), Vec3(1, 2, 3));
    // Compared with a tolerance because the angles from the file are turned into a quaternion and
    // back, which does not return exactly 90.
    EXPECT_NEAR(root->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(root->transform().localScale(), Vec3(2));
    std::vector<std::string> children;
    for (Transform* t : root->transform().children()) children.push_back(t->gameObject().name());
    EXPECT_THAT(children, ElementsAre("First", "Second", "Third"));
    EXPECT_EQ(root->transform().child(0).gameObject().layer(), 5);
    GameObject& second = root->transform().child(1).gameObject();
    EXPECT_FALSE(second.activeSelf());
    // Deep has no "active" key of its own; it is inactive because its parent Second is.
    EXPECT_FALSE(second.transform().child(0).gameObject().activeInHierarchy());
    EXPECT_EQ(world.find("Root/Second/Deep"), nullptr); // inactive objects are not found
}

namespace {
/// Everything a parsed def holds, as JSON, to compare two parses.
Json describeObject(const ObjectDef& o) {
    Json components = Json::array();
    // The type pointer is reduced to whether the name was resolved, which keeps the description
    // comparable as text.
    for (auto& c : o.components) components.push_back({{"type", c.typeName}, {"known", c.type != nullptr}, {"fields", c.fields}});
    Json children = Json::array();
    for (auto& child : o.children) children.push_back(describeObject(child));
    // The quaternion is written part by part, w first, without going back to angles, so two parses
    // have to agree on the converted value itself.
    return {{"id", o.id}, {"name", o.name}, {"path", o.path}, {"tag", o.tag}, {"layer", o.layer}, {"active", o.active},
            {"keep", o.keep}, {"position", Codec<Vec3>::write(o.position)},
            {"rotation", {o.rotation.w, o.rotation.x, o.rotation.y, o.rotation.z}}, {"scale", Codec<Vec3>::write(o.scale)},
            {"components", components}, {"children", children}};
}
// Includes the errors and both counts next to the tree, so two defs compare equal only if their
// messages agree too.
Json describeDef(const SceneDef& def) {
    Json roots = Json::array();
    for (auto& r : def.roots) roots.push_back(describeObject(r));
    return {{"file", def.file}, {"objects", def.objectCount}, {"components", def.componentCount}, {"errors", def.errors}, {"roots", roots}};
}
} // namespace

TEST_F(SceneLoaderTest, SoundFilesReadTheSameThroughTheQuickPathAndTheFullParser) {
    // Sound files take a quick path; a repeated object key (harmless: the last one counts) sends
    // the same content through the full parser. Both must give the same def.
    SceneVocabulary vocabulary = defaultVocabulary();
    // The parser is called directly here and no build list is read, so the layer name used in the
    // text has to be added by hand.
    vocabulary.layers["Ground"] = 8;
    const char* object = R"({"components": [{"fields": {"whole": 3, "whole": 4, "tray": {"cups": 2, "label": "x"}, "list": [1, 2.0, -3],
                                                        "onClick": [{"target": "#b/Everything", "call": "poke", "args": [1]}], "prefab": null}, "type": "Everything"},
                                             {"type": "Recorder"}],
            "children": [{"name": "Kid", "id": 7, "layer": "Ground", "active": false, "children": [{"id": "deep", "name": "Deep", "scale": [1, 2, 3]}]}],
            "name": "Root", "id": "a", "tag": "Player", "layer": 5, "keep": true, "position": [1.5, -2, 3e2], "rotation": [10, 20, 30]})";
    // `object` goes in as an argument, so its own braces are left alone; only the braces of the
    // format string need doubling. The third root has neither an id nor any component, which must
    // be accepted.
    std::string quick = fmt::format(R"({{"objects": [{}, {{"id": "b", "name": "B"}}, {{"name": "NoId", "components": []}}]}})", object);
    std::string full = quick;
    // The 11 is the length of "name": "B" with its quotes and space. The text occurs once, since
    // the other names are Root, Kid, Deep and NoId, so only the second root gets a repeated key.
    full.replace(full.find(R"("name": "B")"), 11, R"("name": "B", "name": "B")");
    SceneDef a = parseScene(quick, "scenes/Q.json", vocabulary);
    SceneDef b = parseScene(full, "scenes/Q.json", vocabulary);
    EXPECT_TRUE(a.ok()) << ::testing::PrintToString(a.errors);
    EXPECT_EQ(describeDef(a).dump(1), describeDef(b).dump(1));
    // Root, Kid, Deep, B and NoId make five objects, nested ones included; the two components both
    // sit on Root.
    EXPECT_EQ(a.objectCount, 5u);
    EXPECT_EQ(a.componentCount, 2u);
    EXPECT_EQ(a.roots[0].children[0].children[0].path, "Root/Kid/Deep");
    // "whole" is given as 3 and then as 4 within the same record, so the later value has to win.
    EXPECT_EQ(a.roots[0].components[0].fields["whole"], 4);

    std::string templ = object;
    std::string templFull = templ;
    // Same trick as above: "tag": "Player" is 15 characters long. A single object is a whole
    // template file, so no "objects" wrapper is needed.
    templFull.replace(templFull.find(R"("tag": "Player")"), 15, R"("tag": "Player", "tag": "Player")");
    EXPECT_EQ(describeDef(parseTemplate(templ, "scenes/templates/Q.json", vocabulary)).dump(1),
              describeDef(parseTemplate(templFull, "scenes/templates/Q.json", vocabulary)).dump(1));

    // Texts the quick path gives up on go to the full parser's messages, never a crash.
    for (const char* text : {"", "5", "\"x\"", "null", "true", "[]", "{\"objects\": 5}", "{\"objects\": [5]}", "{\"objects\": [{\"position\": [1, 2]}]}"})
        EXPECT_FALSE(parseTemplate(text, "t.json", vocabulary).ok() && parseScene(text, "s.json", vocabulary).ok()) << text;
}

// [SECTION] broken files -------------------------------------------------------------------------

struct BrokenCase {
    // Label for SCOPED_TRACE, so a failing case can be told apart from the others in the loop.
    const char* what;
    const char* text;
    // The complete messages in the order in which the loader reports them.
    std::vector<std::string> problems;
};

// Messages go from the outside in: file, object path, component, field, then the complaint. Nested
// values extend the field part, as in trays[0].cups or onClick[0]; a fault in the JSON text itself
// gives line and column instead.
TEST_F(SceneLoaderTest, BrokenFilesNameFileObjectComponentAndField) {
    const std::vector<BrokenCase> cases = {
        {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}",
         {"scenes/Broken.json: line 2, column 16: malformed JSON: syntax error while parsing object key - unexpected ','; expected string literal"}},
        {"unknown field",
         R"({"objects": [{"name": "Canvas", "children": [{"name": "Play", "components": [{"type": "BindingButton", "fields": {"onClik": []}}]}]}]})",
         {"scenes/Broken.json: object Canvas/Play: component BindingButton: field onClik: unknown field"}},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Buton"}]}]})",
         {"scenes/Broken.json: object A: component Buton: unknown component type"}},
        {"unknown enum value", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"flavour": "Salty"}}]}]})",
         {"scenes/Broken.json: object A: component Everything: field flavour: unknown value 'Salty' of Flavour (one of: Sweet, Sour, Bitter)"}},
        {"missing reference", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"other": "#nobody"}}]}]})",
         {"scenes/Broken.json: object A: component Everything: field other: no object with id 'nobody' in this file"}},
        {"reference to a missing component",
         R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Everything", "fields": {"partner": "#b"}}]}, {"id": "b", "name": "B"}]})",
         {"scenes/Broken.json: object A: component Everything: field partner: object '#b' has no Everything"}},
        {"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"v3": "up", "trays": [{"cups": "two"}]}}]}]})",
         {"scenes/Broken.json: object A: component Everything: field v3: expected a vector of 3 numbers, got a string",
          "scenes/Broken.json: object A: component Everything: field trays[0].cups: expected a number, got a string"}},
        {"duplicate id", R"({"objects": [{"id": "x", "name": "A"}, {"name": "B", "children": [{"id": "x", "name": "C"}]}]})",
         {"scenes/Broken.json: object B/C: key id: duplicate id 'x' (also used by object A)"}},
        {"unknown template", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"prefab": "Crat"}}]}]})",
         {"scenes/Broken.json: object A: component Everything: field prefab: unknown template 'Crat'"}},
        {"binding to a missing operation",
         R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "BindingButton", "fields": {"onClick": [{"target": "#a/BindingButton", "call": "clik"}]}}]}]})",
         {"scenes/Broken.json: object A: component BindingButton: field onClick[0]: BindingButton has no operation 'clik'"}},
        {"binding with the wrong argument count",
         R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Everything", "fields": {"onClick": [{"target": "#a/Everything", "call": "poke"}]}}]}]})",
         {"scenes/Broken.json: object A: component Everything: field onClick[0]: Everything.poke expects 1 argument, got 0"}},
        {"object keys", R"({"objects": [{"name": "A", "postion": [0, 0, 0], "layer": "Sky", "children": [{"name": "B", "keep": true}]}]})",
         {"scenes/Broken.json: object A: unknown key 'postion'", "scenes/Broken.json: object A: key layer: unknown layer 'Sky'",
          "scenes/Broken.json: object A/B: key keep: only root objects can be kept across loads"}},
        {"not a scene", R"([1, 2])", {"scenes/Broken.json: expected {\"objects\": [...]}, got a list"}},
        {"numbers too large for a float",
         R"({"objects": [{"name": "A", "position": [1e39, 0, 0], "rotation": [0, -1e39, 0], "components": [{"type": "Everything", "fields": {"number": 1e39, "v2": [0, 3.5e38]}}]}]})",
         {"scenes/Broken.json: object A: key position: expected a vector of 3 numbers, item 0 (1e+39) is too large (at most 3.4028235e+38)",
          "scenes/Broken.json: object A: key rotation: expected a rotation (Euler degrees) of 3 numbers, item 1 (-1e+39) is too large (at most 3.4028235e+38)",
          "scenes/Broken.json: object A: component Everything: field number: number 1e+39 is too large (at most 3.4028235e+38)",
          "scenes/Broken.json: object A: component Everything: field v2: expected a vector of 2 numbers, item 1 (3.5e+38) is too large (at most 3.4028235e+38)"}},
        {"a zero scale", R"({"objects": [{"name": "A", "scale": [1, 0, 1]}, {"name": "B", "scale": [-1, 0.001, 2]}]})",
         {"scenes/Broken.json: object A: key scale: [1,0,1] has a zero axis, which flattens the object to nothing (every axis needs a non-zero number)"}},
        {"numbers as the file gives them",
         R"({"objects": [{"id": 18446744073709551615, "name": "A", "layer": 18446744073709551615}, {"id": "-1", "name": "B", "layer": -1},
                          {"id": 18446744073709551615, "name": "C", "layer": 2.5}]})",
         {"scenes/Broken.json: object A: key layer: 18446744073709551615 is not a layer (0 to 31)",
          "scenes/Broken.json: object B: key layer: -1 is not a layer (0 to 31)",
          "scenes/Broken.json: object C: key id: duplicate id '18446744073709551615' (also used by object A)",
          "scenes/Broken.json: object C: key layer: 2.5 is not a layer (0 to 31)"}},
        {"late-bound partners", R"({"objects": [{"name": "A", "components": [{"type": "ReachesLater"}, {"type": "ReachesMisspelt"}]}]})",
         {"scenes/Broken.json: object A: component ReachesMisspelt: ReachesMisspelt reaches the component type 'Lanter' by name, which is neither registered nor expected later",
          "scenes/Broken.json: object A: component ReachesMisspelt: ReachesMisspelt uses the field 'flavor' of Everything, which Everything does not have"}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares count, order and full text, so an additional message fails a case just as a
        // missing one does.
        EXPECT_THAT(problemsOf(c.text), ElementsAreArray(c.problems));
    }
}

TEST_F(SceneLoaderTest, EveryProblemOfAFileIsCollected) {
    // Five faults on purpose: the type Nope, 1.5 for an int, 1 for a bool, the id "gone", and a
    // binding to the id "a", which no object in this file has.
    auto problems = problemsOf(R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "Everything", "fields": {"whole": 1.5, "flag": 1, "other": "#gone"}}]},
        {"name": "B", "components": [{"type": "BindingButton", "fields": {"onClick": [{"target": "#a/BindingButton", "call": "click"}]}}]}]})");
    EXPECT_EQ(problems.size(), 5u) << ::testing::PrintToString(problems);
}

TEST_F(SceneLoaderTest, AFailedLoadLeavesTheRunningSceneAndReportsEveryProblem) {
    // Has to come before the loads, because the events counted at the end are only those heard
    // from here on.
    recordEvents();
    ASSERT_TRUE(scenes().loadScene("Menu"));
    // A Ref turns null when its object is destroyed, so checking it at the end proves that the
    // very same object survived, not merely one of the same name.
    Ref<GameObject> menu = world.find("MenuRoot");
    dir.scene("Broken", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}, {"type": "Everything", "fields": {"flavour": 3}}]}]})");
    // Drops the awake and enable entries of the menu's own load, so what follows is only what the
    // failed loads and the two frames cause.
    Recorder::log.clear();

    EXPECT_FALSE(scenes().loadScene("Broken"));
    EXPECT_FALSE(scenes().loadScene("Nowhere"));
    EXPECT_FALSE(scenes().loadScene(7));
    // A background load reports failure through its operation, so it takes frames to come to an
    // end. Those frames also run the menu's pending start().
    auto op = scenes().loadSceneAsync("Broken");
    world.frame(1 / 60.f);
    world.frame(1 / 60.f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    EXPECT_EQ(op->errors().size(), 2u);

    EXPECT_TRUE(menu);
    EXPECT_EQ(world.activeScene().name, "Menu");
    EXPECT_EQ(world.find("A"), nullptr);
    EXPECT_THAT(Recorder::log, ElementsAre("start menu")); // only the menu's own start; no disable, no destroy
    auto errors = eventsOf("error");
    // Two problems from the direct load of Broken, one each for the unknown name and the unknown
    // index, and two again from the background load: 2 + 1 + 1 + 2 = 6.
    ASSERT_EQ(errors.size(), 6u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "scenes/Broken.json: object A: component Nope: unknown component type");
    EXPECT_EQ(errors[1], "scenes/Broken.json: object A: component Everything: field flavour: expected a value name of Flavour, got a number");
    EXPECT_EQ(errors[2], "load scene 'Nowhere': no such scene in the build list (scenes/build.json)");
    EXPECT_EQ(errors[3], "load scene 7: no such build index (the build list has 3 scenes)");
    // The same message must reach the log at level Error and not only the event listeners.
    EXPECT_THAT(logErrors, ::testing::Contains(errors[0]));
}

TEST_F(SceneLoaderTest, FilesThatAreNotPlainOrNestTooDeepAreRefusedWithOneMessage) {
    // Nested lists in a component field: the prefix opens six levels, the 251st list is one too many.
    const std::string prefix = R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"list": )";
    // The lists are never closed. The parser must stop at the depth limit, well before it finds
    // the end of the text or uses up the stack.
    const std::string deep = prefix + std::string(100000, '[');
    // The six open levels are the scene record, "objects", object A, "components", the component
    // and "fields". With a limit of 256, 250 lists still fit and the 251st is refused; columns
    // count from 1, so it stands at the prefix length plus 251.
    const std::string column = std::to_string(prefix.size() + (kMaxJsonDepth + 1 - 6));
    dir.scene("Deep", deep);
    // Here 26 characters open a single level, so the 256th list is the one too many and the column
    // is 26 + 256 = 282.
    dir.templ("Deep", R"({"name": "T", "children": )" + std::string(100000, '['));
    std::filesystem::create_directories(dir.root() / "Folder.json");
    // Opening a FIFO for reading normally blocks until a writer appears, so the kind of file has
    // to be checked before it is opened, or the test would hang.
    ASSERT_EQ(::mkfifo((dir.root() / "templates" / "Pipe.json").c_str(), 0600), 0);
    // Replaces the fixture's build list and must be written before the library is created from
    // this directory.
    dir.write("build.json", R"({"scenes": ["Deep", "Folder"]})");

    SceneLibrary library(dir.root());
    EXPECT_THAT(library.loadScene("Deep").errors,
                ElementsAre("scenes/Deep.json: line 1, column " + column + ": lists and records nested deeper than 256 levels"));
    EXPECT_THAT(library.loadScene("Folder").errors, ElementsAre("scenes/Folder.json: is a directory, not a file"));
    std::vector<std::string> errors;
    EXPECT_EQ(library.findTemplate("Deep", &errors), nullptr);
    // Both lookups are given the same vector and add to it, which is why the two messages are
    // compared together afterwards.
    EXPECT_EQ(library.findTemplate("Pipe", &errors), nullptr) << "a FIFO is refused, not waited on";
    EXPECT_THAT(errors, ElementsAre("scenes/templates/Deep.json: line 1, column 282: lists and records nested deeper than 256 levels",
                                    "scenes/templates/Pipe.json: is not a regular file (a device, FIFO or socket)"));
}

TEST_F(SceneLoaderTest, BuildListProblemsNameTheKey) {
    struct Case {
        std::string text;
        std::vector<std::string> errors;
    };
    // In the third case 28 characters open one level, since the list of scenes is already closed,
    // so the 256th brace is too deep: 28 + 256 = 284. A record directly inside a record is also
    // malformed JSON, yet the depth is what gets reported. In the last case the stray bracket is
    // the 17th character.
    const std::vector<Case> cases = {
        {R"({"scenes": []})", {"scenes/build.json: key scenes: the list is empty (a run starts in its first scene)"}},
        {R"({"tags": ["Enemy"]})", {"scenes/build.json: missing key \"scenes\" (the scene names in build order)"}},
        {R"({"scenes": ["A"], "layers": )" + std::string(300, '{'),
         {"scenes/build.json: line 1, column 284: lists and records nested deeper than 256 levels"}},
        {R"({"scenes": ["A",]})",
         {"scenes/build.json: line 1, column 17: malformed JSON: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"}},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because one text ends in 300 braces.
        SCOPED_TRACE(c.text.substr(0, 40));
        dir.write("build.json", c.text);
        // A new library for each case, so that every verdict comes from the list just written.
        EXPECT_THAT(SceneLibrary(dir.root()).buildListErrors(), ElementsAreArray(c.errors));
    }
}

// [SECTION] spawns -------------------------------------------------------------------------------

TEST_F(SceneLoaderTest, SpawnsThatWouldNeverEndOrFloodAFrameAreRefusedWhereTheyAreDeclared) {
    // Crate has two objects; Ping and Pong copy each other; Flock makes 400 crates (801 objects).
    dir.templ("Ping", R"({"name": "Ping", "components": [{"type": "Sprinkler", "fields": {"drop": "Pong", "copies": 2}}]})");
    dir.templ("Pong", R"({"name": "Pong", "components": [{"type": "Sprinkler", "fields": {"drop": "Ping", "copies": 2}}]})");
    // One Flock object plus 400 crates of two objects each gives the 801 used in the messages
    // below.
    dir.templ("Flock", R"({"name": "Flock", "components": [{"type": "Sprinkler", "fields": {"drop": "Crate", "copies": 400}}]})");
    auto spawner = [](const char* name, const std::string& fields) {
        return fmt::format(R"({{"name": "{}", "components": [{{"type": "Sprinkler", "fields": {}}}]}})", name, fields);
    };
    struct Case {
        const char* what;
        std::string text; ///< objects after the sound spawner A (three crates)
        std::vector<std::string> problems;
    };
    // A alone makes 3 x 2 = 6 objects, and these are added to what follows. Two billion crates
    // make 4000000000, beyond a signed 32-bit integer, so the sum needs a wider type. 200 Flocks
    // make 200 x 801 = 160200. With 30000 crates each, B brings the sum to 60006, still under
    // 100000, and C to 120006, so the complaint lands on C. Zero copies are not followed into the
    // circle at all.
    const std::vector<Case> cases = {
        {"sound", "", {}},
        {"a circle", spawner("B", R"({"drop": "Ping"})"),
         {"scenes/Broken.json: object B: component Sprinkler: field drop: templates spawn each other in a circle (Ping -> Pong -> Ping): "
          "copies would be made without end"}},
        {"no copies of a circle make nothing", spawner("B", R"({"drop": "Ping", "copies": 0})"), {}},
        {"a negative count", spawner("B", R"({"drop": "Crate", "copies": -1})"),
         {"scenes/Broken.json: object B: component Sprinkler: field copies: -1 is not a number of copies (0 or more)"}},
        {"two billion copies", spawner("B", R"({"drop": "Crate", "copies": 2000000000})"),
         {"scenes/Broken.json: object B: component Sprinkler: field copies: 2000000000 copies of 'Crate' make 4000000000 objects "
          "(4000000006 with the spawns before), more than the 100000 one frame may instantiate"}},
        {"copies of copies", spawner("B", R"({"drop": "Flock", "copies": 200})"),
         {"scenes/Broken.json: object B: component Sprinkler: field copies: 200 copies of 'Flock' make 160200 objects (160206 with the "
          "spawns before), more than the 100000 one frame may instantiate"}},
        {"spawners that add up", spawner("B", R"({"drop": "Crate", "copies": 30000})") + ", " + spawner("C", R"({"drop": "Crate", "copies": 30000})"),
         {"scenes/Broken.json: object C: component Sprinkler: field copies: 30000 copies of 'Crate' make 60000 objects (120006 with the "
          "spawns before), more than the 100000 one frame may instantiate"}},
        {"a declaration that does not fit", R"({"name": "B", "components": [{"type": "Leaky", "fields": {"drop": "Crate"}}]})",
         {"scenes/Broken.json: object B: component Leaky: Leaky declares the field 'label' as its spawn count, which it is not",
          "scenes/Broken.json: object B: component Leaky: Leaky declares that it spawns copies with the field 'hose', which it does not have"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A comes first so that its six objects already count when B is reached. The separator is
        // left out for the empty case, since a trailing comma would be malformed JSON.
        dir.scene("Broken", fmt::format(R"({{"objects": [{}{}{}]}})", spawner("A", R"({"drop": "Crate", "copies": 3})"),
                                        c.text.empty() ? "" : ", ", c.text));
        SceneLibrary library(dir.root()); // a fresh template cache for each case
        EXPECT_THAT(library.loadScene("Broken").errors, ElementsAreArray(c.problems));
    }
}

TEST_F(SceneLoaderTest, TemplatesInACircleAreBrokenThemselvesAndAreNeverInstantiated) {
    dir.templ("Ping", R"({"name": "Ping", "components": [{"type": "Sprinkler", "fields": {"drop": "Pong", "copies": 2}}]})");
    dir.templ("Pong", R"({"name": "Pong", "components": [{"type": "Sprinkler", "fields": {"drop": "Ping", "copies": 2}}]})");
    // Closes a circle through a child: Inner spawns the template it is part of. No "copies" is
    // given, so the component's default of 1 applies.
    dir.templ("Echo", R"({"name": "Echo", "children": [{"name": "Inner", "components": [{"type": "Sprinkler", "fields": {"drop": "Echo"}}]}]})");
    // Broken is in the build list, so it needs a sound file here; otherwise it would add a problem
    // of its own to the report.
    dir.scene("Broken", R"({"objects": []})");
    // Each member of a circle is reported in its own file, with the path starting from itself:
    // Ping -> Pong -> Ping in one and Pong -> Ping -> Pong in the other. The sound Crate is absent
    // from the list.
    EXPECT_THAT(SceneLibrary(dir.root()).checkAll().problems,
                ElementsAre("scenes/templates/Echo.json: object Echo/Inner: component Sprinkler: field drop: templates spawn each other in a "
                            "circle (Echo -> Echo): copies would be made without end",
                            "scenes/templates/Ping.json: object Ping: component Sprinkler: field drop: templates spawn each other in a "
                            "circle (Ping -> Pong -> Ping): copies would be made without end",
                            "scenes/templates/Pong.json: object Pong: component Sprinkler: field drop: templates spawn each other in a "
                            "circle (Pong -> Ping -> Pong): copies would be made without end"));
    (void)scenes();
    // The refusal also holds at run time, not just in the check: the world gives null for a
    // template that has problems.
    for (const char* name : {"Ping", "Pong", "Echo"}) EXPECT_EQ(world.instantiate(name, Vec3(0), Quat(1, 0, 0, 0)), nullptr) << name;
    // No scene was loaded in this test, so any object at all would be the remains of a half-made
    // copy.
    EXPECT_EQ(world.objectCount(), 0u);
}

// [SECTION] loading ------------------------------------------------------------------------------

TEST_F(SceneLoaderTest, EveryAwakeOfANewSceneRunsBeforeAnyStartAndSeesResolvedReferences) {
    // The two refer to each other, so whichever is set up first points at an object later or
    // earlier in the file. Only resolving all references before the first awake() satisfies both.
    dir.scene("Menu", R"({"objects": [
        {"id": "a", "name": "A", "components": [{"type": "Recorder", "fields": {"label": "a", "seen": "#b"}}]},
        {"id": "b", "name": "B", "components": [{"type": "Recorder", "fields": {"label": "b", "seen": "#a"}}]}]})");
    recordEvents();
    ASSERT_TRUE(scenes().loadScene(0));
    world.frame(1 / 60.f);
    // Awake and enable run as a pair for each component during the load; the starts come with the
    // first frame, after all pairs are done.
    EXPECT_THAT(Recorder::log, ElementsAre("awake a sees B", "enable a", "awake b sees A", "enable b", "start a", "start b"));
    // Frame 0 and time 0 show that a load asked for outside a frame takes place at once, before
    // the first frame runs.
    EXPECT_EQ(eventsOf("scene"), std::vector<std::string>{R"({"frame":0,"t":0.0,"name":"Menu","index":0,"type":"scene"})"});
    EXPECT_EQ(world.activeScene().buildIndex, 0);
}

TEST_F(SceneLoaderTest, ReplacingASceneRunsTheOldOnesHooksKeepsKeptObjectsAndTheTimeScale) {
    dir.scene("Menu", R"({"objects": [
        {"id": "keep", "name": "Keeper", "keep": true, "components": [{"type": "Everything", "fields": {"other": "#gone"}}]},
        {"id": "gone", "name": "Gone", "components": [{"type": "Recorder", "fields": {"label": "gone"}}]}]})");
    ASSERT_TRUE(scenes().loadScene("Menu"));
    // Lets the first scene run its start hooks now, so they cannot appear in the log that is
    // cleared and compared below.
    world.frame(1 / 60.f);
    GameObject* keeper = world.find("Keeper");
    ASSERT_TRUE(keeper);
    auto* holder = keeper->getComponent<Everything>();
    ASSERT_TRUE(holder->other);
    world.setTimeScale(0.5f);
    Recorder::log.clear();

    ASSERT_TRUE(scenes().loadScene(1));
    // The kept object lives on with a reference into the scene that went away. It has to read null
    // instead of pointing at a destroyed object.
    EXPECT_EQ(holder->other.get(), nullptr) << "a reference to an object of the old scene reads null";
    EXPECT_EQ(world.find("Keeper"), keeper);
    EXPECT_EQ(world.timeScale(), 0.5f);
    // The old scene is disabled and destroyed completely before the new one awakes. No "start
    // level" appears, because no frame has run since the load.
    EXPECT_THAT(Recorder::log, ElementsAre("disable gone", "destroy gone", "awake level", "enable level"));

    // Reload by the active scene's own index.
    Ref<GameObject> level = world.find("LevelRoot");
    ASSERT_TRUE(scenes().reloadScene());
    // The old Ref is null although an object of that name exists again: reloading builds new
    // objects and does not reset the old ones.
    EXPECT_FALSE(level);
    EXPECT_TRUE(world.find("LevelRoot"));
    EXPECT_EQ(world.activeScene().name, "Level");
}

TEST_F(SceneLoaderTest, ALoadAskedForInsideAFrameWaitsForTheFramesEnd) {
    dir.scene("Menu", R"({"objects": [{"name": "Caller", "components": [{"type": "LoadsFromUpdate", "fields": {"target": 1}}]}]})");
    ASSERT_TRUE(scenes().loadScene("Menu"));
    LoadsFromUpdate::ranAfterLoad = 0;
    world.frame(1 / 60.f);
    // The value 1 shows that update() ran once and went on past its call to loadScene(), with the
    // component still alive.
    EXPECT_EQ(LoadsFromUpdate::ranAfterLoad, 1);
    EXPECT_EQ(world.activeScene().name, "Level");
    EXPECT_EQ(world.find("Caller"), nullptr);
    // By the time frame() returns, the request has been carried out and nothing is left over for
    // the next frame.
    EXPECT_FALSE(scenes().loadPending());
}

TEST_F(SceneLoaderTest, BackgroundLoadRisesThroughItsStagesAndThenReplaces) {
    recordEvents();
    ASSERT_TRUE(scenes().loadScene("Menu"));
    // Asking only queues the work: progress stays at 0 until a frame runs. The first frame
    // prepares the scene and reaches 0.9, and the second replaces the old scene and reaches 1.
    auto op = scenes().loadSceneAsync(1);
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_FALSE(op->isDone());
    world.frame(1 / 60.f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(world.activeScene().name, "Menu") << "the old scene runs while the new one is prepared";
    world.frame(1 / 60.f);
    EXPECT_TRUE(op->succeeded());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world.activeScene().name, "Level");
    EXPECT_TRUE(world.find("LevelRoot"));
    // One event for Menu and one for Level, so the preparing stage does not announce the scene
    // early.
    EXPECT_EQ(eventsOf("scene").size(), 2u);
}

TEST_F(SceneLoaderTest, ATimedSequenceOnAKeptObjectWatchesABackgroundLoadToTheEnd) {
    // "keep" is essential here, because the watcher has to survive the very replacement it is
    // waiting for.
    dir.scene("Menu", R"({"objects": [{"name": "Watcher", "keep": true, "components": [{"type": "AsyncWatcher", "fields": {"scene": "Level"}}]}]})");
    AsyncWatcher::progress.clear();
    AsyncWatcher::finished = false;
    ASSERT_TRUE(scenes().loadScene("Menu"));
    // Five frames are more than the load needs. The surplus shows that sampling stops once the
    // load is done, as the list must hold exactly three values.
    for (int i = 0; i < 5; ++i) world.frame(1 / 60.f);
    EXPECT_TRUE(AsyncWatcher::finished);
    EXPECT_THAT(AsyncWatcher::progress, ElementsAre(0.0f, 0.9f, 1.0f));
    EXPECT_TRUE(world.find("Watcher"));
}

TEST_F(SceneLoaderTest, ALaterRequestSupersedesAPendingOne) {
    ASSERT_TRUE(scenes().loadScene("Menu"));
    auto first = scenes().loadSceneAsync("Level");
    auto second = scenes().loadSceneAsync("Menu");
    // Checked before any frame has run: the second request ends the first one immediately, done
    // but not succeeded, so code waiting on the old operation does not wait forever.
    EXPECT_TRUE(first->isDone());
    EXPECT_FALSE(first->succeeded());
    world.frame(1 / 60.f);
    world.frame(1 / 60.f);
    EXPECT_TRUE(second->succeeded());
    // Both requests were sound, so the result depends only on which came last. Ending in Level
    // would mean that the superseded load still ran.
    EXPECT_EQ(world.activeScene().name, "Menu");
}

// [SECTION] templates ----------------------------------------------------------------------------

TEST_F(SceneLoaderTest, TemplatesInstantiateByNameWithTheirOwnReferencesAndAreParsedOnce) {
    (void)scenes();
    GameObject* a = world.instantiate("Crate", {5, 0, 0}, Quat{1, 0, 0, 0});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "Crate(Clone)");
    EXPECT_EQ(a->transform().position(), Vec3(5, 0, 0));
    auto* e = a->getComponent<Everything>();
    EXPECT_EQ(e->whole, 7);
    // The reference must lead to this copy's own Lid. One shared between copies would still be
    // non-null, so the test compares the exact object.
    EXPECT_EQ(e->other.get(), &a->transform().child(0).gameObject());

    // Overwrites the file with text that cannot be parsed. The next copy can succeed only if it is
    // made from the def kept in memory, so an edited template is not picked up by a library that
    // has already read it.
    dir.templ("Crate", "not json any more");
    GameObject* b = world.instantiate("Crate", {0, 0, 0}, Quat{1, 0, 0, 0});
    ASSERT_TRUE(b) << "the template was cached";
    EXPECT_EQ(b->getComponent<Everything>()->other.get(), &b->transform().child(0).gameObject());

    // An unknown name gives null plus a logged error naming the file that was looked for, so
    // callers have to check the result.
    EXPECT_EQ(world.instantiate("Missing", {0, 0, 0}, Quat{1, 0, 0, 0}), nullptr);
    EXPECT_THAT(logErrors, ::testing::Contains(HasSubstr("scenes/templates/Missing.json: no such template")));
}

TEST_F(SceneLoaderTest, CheckAllListsProblemsOfScenesAndTemplates) {
    dir.scene("Broken", R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"prefab": "Bad"}}]}]})");
    // The file exists but has a problem. That makes it unusable as a template, and the scene that
    // refers to it gets the same "unknown template" message as for a missing file.
    dir.templ("Bad", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"whole": "x"}}]})");
    SceneLibrary library(dir.root());
    CheckReport report = library.checkAll();
    // Counts everything looked at, broken or not: Menu, Level and Broken as scenes, Crate and Bad
    // as templates.
    EXPECT_EQ(report.scenes, 3);
    EXPECT_EQ(report.templates, 2);
    EXPECT_THAT(report.problems,
                ElementsAre("scenes/Broken.json: object A: component Everything: field prefab: unknown template 'Bad'",
                            "scenes/templates/Bad.json: object Bad: component Everything: field whole: expected a number, got a string"));
}

} // namespace
} // namespace pw
