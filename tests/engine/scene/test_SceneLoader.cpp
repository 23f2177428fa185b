/*
 * Loads scenes written as JSON into a test world and compares the objects, field values,
 * references and hook calls that come out, or the exact error with the place it names. The
 * component and record types registered here cover the kinds of value a scene can hold, and they
 * note their hooks in one shared list. A load builds all objects, fills their fields and resolves
 * references before the first hook runs; if something is wrong it throws SceneError and leaves
 * neither objects nor hook calls behind.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/LayerMask.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneEvent.h"
#include "engine/io/Files.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Scenes.h"
#include "support/TestWorld.h"
#include "support/ProjectSettings.h"

using namespace zav;
using Json = nlohmann::json;

namespace {

// Every hook of every loader test component, in order: a broken scene must leave this empty.
std::vector<std::string>& hooks() {
    // Made on first use and handed out by reference, so the components add to the same list that
    // the tests read and clear.
    static std::vector<std::string> h;
    return h;
}

// The receiving end of references and events. Both operations change one counter, so its value
// tells which was called: Add with 5 leaves 5, where Ping would leave 1.
struct LoaderTarget : Component {
    int pings = 0;
    void Ping() { ++pings; }
    void Add(int n) { pings += n; }
};
ZAV_COMPONENT(LoaderTarget) {
    // A state can be read by name but not written by a scene, while an op can be called by name,
    // as an event does. An event finds its method under the text given here and not under the C++
    // name.
    t.state("pings", &LoaderTarget::pings);
    t.op("Ping", &LoaderTarget::Ping);
    t.op("Add", &LoaderTarget::Add);
}

// The defaults are not zero, so a test can tell a field left out of the JSON, which keeps 1 or
// 0.5, from one that was cleared.
struct LoaderGear {
    int gear = 1;
    float ratio = 0.5f;
    Ref<SceneObject> shaft;
};
// A record is registered like a component but lives inside a component's field. Using its name as
// a component type is refused with a message of its own.
ZAV_RECORD(LoaderGear) {
    t.field("gear", &LoaderGear::gear);
    t.field("ratio", &LoaderGear::ratio);
    t.field("shaft", &LoaderGear::shaft);
}

// Has a field for each kind of value to be loaded: plain numbers and texts, vectors, colours and
// curves, lists of free and of fixed length, references, an event, a record alone and in a list,
// and a layer mask.
struct LoaderProbe : Component {
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    Vec2 size;
    Vec3 offset;
    Quat turn;
    Color tint;
    Curve curve;
    float limit = 0;
    std::vector<int> list;
    std::array<float, 2> pair{};
    Ref<SceneObject> other;
    Ref<LoaderTarget> target;
    SceneEvent onDone;
    LoaderGear gear;
    std::vector<LoaderGear> gears;
    LayerMask sees;
    int seen = 0;  // run-time state

    // The second entry is added only when the reference is set, so the list shows whether it was
    // resolved before this hook ran. For the scene below that gives "Probe.created" and then
    // "Probe sees Child".
    void onCreated() override {
        hooks().push_back(object().name + ".created");
        // Fields are all in place before the first hook, forward references included.
        if (other) hooks().push_back(object().name + " sees " + other->name);
    }
    // Runs with the first frame and not during the load, so it stays out of the list until a test
    // runs a frame.
    void onStarted() override { hooks().push_back(object().name + ".started"); }
};
// These texts are the keys used in scenes and also the names shown in error messages, so renaming
// one changes both.
ZAV_COMPONENT(LoaderProbe) {
    t.field("count", &LoaderProbe::count);
    t.field("speed", &LoaderProbe::speed);
    t.field("flag", &LoaderProbe::flag);
    t.field("label", &LoaderProbe::label);
    t.field("size", &LoaderProbe::size);
    t.field("offset", &LoaderProbe::offset);
    t.field("turn", &LoaderProbe::turn);
    t.field("tint", &LoaderProbe::tint);
    t.field("curve", &LoaderProbe::curve);
    t.field("limit", &LoaderProbe::limit);
    t.field("list", &LoaderProbe::list);
    t.field("pair", &LoaderProbe::pair);
    t.field("other", &LoaderProbe::other);
    t.field("target", &LoaderProbe::target);
    t.field("onDone", &LoaderProbe::onDone);
    t.field("gear", &LoaderProbe::gear);
    t.field("gears", &LoaderProbe::gears);
    t.field("sees", &LoaderProbe::sees);
    // Registered as state although it is a plain int like count: a scene that sets it must be
    // refused as read-only.
    t.state("seen", &LoaderProbe::seen);
}

// Layers get their bits by place: Default 0, UI 1, an unnamed slot 2 and Mask 3. The masks and
// layer numbers expected in the tests below follow from this order. The folder is not read, since
// no scenes are listed.
Project testProject() {
    Json p = {{"scenes", Json::array()},
              {"layers", {"Default", "UI", "", "Mask"}},
              {"tags", {"Player", "Car"}},
              {"settings", test::projectSettings()}};
    return Project::fromJson(p, "/tmp", "project.json");
}

class SceneLoaderTest : public test::TestWorld {
protected:
    // The list outlives a test, but the test framework builds a new fixture for each one, so
    // clearing it here keeps an earlier test's hooks out.
    SceneLoaderTest() { hooks().clear(); }
    Project project = testProject();
};

// Probe stands first and points at Later, Later/Child and Template, which come after it, so its
// references can be resolved only once the whole file is built. Infinity is written as a text
// because JSON has no number for it. The target starts disabled and Template inactive, to show
// that both can still be found and reached by an event.
const char* kEveryKind = R"({
  "name": "kinds",
  "objects": [
    {
      "name": "Probe",
      "tag": "Player",
      "layer": "Mask",
      "position": [1, 2, 3],
      "rotation": [0, 90, 0],
      "scale": [2, 2, 2],
      "components": [{
        "type": "LoaderProbe",
        "count": -7,
        "speed": 2.5,
        "flag": true,
        "label": "Olá",
        "size": [3, 4],
        "offset": [0.5, -1, 8],
        "turn": [0, 0, 45],
        "tint": "#FF000080",
        "curve": [[0, 0], [1, 10]],
        "limit": "Infinity",
        "list": [1, 2, 3],
        "pair": [0.25, 0.75],
        "other": "Later/Child",
        "target": "Later",
        "onDone": [
          {"target": "Later", "component": "LoaderTarget", "method": "Add", "arg": 5},
          {"target": "Template", "component": "SceneObject", "method": "setActive", "arg": true}
        ],
        "gear": {"gear": 3, "shaft": "Later"},
        "gears": [{"ratio": 2}, {"gear": 4}],
        "sees": ["Mask", "Default"]
      }]
    },
    {
      "name": "Later",
      "components": [{"type": "LoaderTarget", "enabled": false}],
      "children": [{"name": "Child", "position": [0, 1, 0]}]
    },
    {"name": "Template", "active": false}
  ]
})";

}  // namespace

TEST_F(SceneLoaderTest, EveryValueKindLoadsAndReferencesResolveForward) {
    LoadedScene s = loadSceneJson(world, Json::parse(kEveryKind), "kinds.json", &project);
    EXPECT_EQ(s.name, "kinds");
    ASSERT_EQ(s.roots.size(), 3u);
    // Four objects under three roots: Probe 0, Later 1, its Child 2, then Template 3.
    ASSERT_EQ(s.objects.size(), 4u);  // creation order: depth first, as in the file
    EXPECT_EQ(s.objects[2]->name, "Child");

    SceneObject& o = *world.findByPath("Probe");
    EXPECT_EQ(o.tag, "Player");
    EXPECT_EQ(o.layer(), 3);
    EXPECT_EQ(o.transform().localPosition(), Vec3(1, 2, 3));
    // Angles are compared with a tolerance because the rotation is kept as a quaternion and turned
    // back into degrees, which rounds.
    EXPECT_NEAR(o.transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(o.transform().localScale(), Vec3(2, 2, 2));

    auto& p = *o.getComponent<LoaderProbe>();
    EXPECT_EQ(p.count, -7);
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "Olá");
    EXPECT_EQ(p.size, Vec2(3, 4));
    EXPECT_EQ(p.offset, Vec3(0.5f, -1, 8));
    EXPECT_NEAR(p.turn.eulerAngles().z, 45, 1e-3);
    // The last two digits are the alpha: hexadecimal 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_EQ(p.tint, Color(1, 0, 0, 128 / 255.0f));
    // Halfway between the keys (0, 0) and (1, 10) the curve gives 5.
    EXPECT_FLOAT_EQ(p.curve.evaluate(0.5f), 5);
    EXPECT_EQ(p.limit, std::numeric_limits<float>::infinity());
    EXPECT_EQ(p.list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p.pair[1], 0.75f);
    EXPECT_EQ(p.other.get(), world.findByPath("Later/Child"));
    // The scene gives just an object path; the field's type, LoaderTarget, picks the component on
    // that object.
    EXPECT_EQ(p.target.get(), world.findByPath("Later")->getComponent<LoaderTarget>());
    EXPECT_EQ(p.gear.gear, 3);
    EXPECT_EQ(p.gear.ratio, 0.5f);  // unset fields of a record keep their defaults
    EXPECT_EQ(p.gear.shaft.get(), world.findByPath("Later"));
    ASSERT_EQ(p.gears.size(), 2u);
    // Each record in the list starts from its own defaults: the first sets just ratio, the second
    // just gear.
    EXPECT_EQ(p.gears[0].ratio, 2.0f);
    EXPECT_EQ(p.gears[1].gear, 4);
    // Mask is bit 3 and Default bit 0, so the result is 8 + 1 = 0b1001, whatever order the names
    // are written in.
    EXPECT_EQ(p.sees.bits, 0b1001u);

    EXPECT_FALSE(p.target->enabled());
    SceneObject& tmpl = *world.findByPath("Template");
    EXPECT_FALSE(tmpl.activeSelf());
    // Runs both listeners of the event: Add takes pings from 0 to 5 even though its component is
    // disabled, and setActive wakes Template.
    p.onDone.raise();
    EXPECT_EQ(p.target->pings, 5);
    EXPECT_TRUE(tmpl.activeSelf());

    // Hooks ran only once everything was loaded: the forward reference was already set.
    EXPECT_EQ(hooks(), (std::vector<std::string>{"Probe.created", "Probe sees Child"}));
    // One frame is enough for the started hook, which the list did not hold right after the load.
    frames(1);
    EXPECT_EQ(hooks().back(), "Probe.started");
}

TEST_F(SceneLoaderTest, BrokenScenesAreRefusedWithThePlaceAndNothingRuns) {
    // The place is the way down from the top of the scene, with keys and indexes counted from 0. A
    // bad third entry in the list of a child's first component reads
    // objects/0/children/0/components/0/list/2. An unknown key is part of the place itself, and a
    // missing one is reported at the object that lacks it.
    struct Case {
        const char* objects;  // the "objects" array of the scene
        // Compared in full, so a change to the wording or to the place has to be made here too.
        // Values are not converted: the text "7" and the number 1.5 are refused for an integer,
        // and 1 is refused for true. In the cases about a LoaderTarget's argument that component
        // is listed after the probe; without it the load would stop at the missing component and
        // not reach the argument.
        const char* message;  // after "broken.json: "
    };
    // Each scene holds a valid probe first: it must be gone afterwards with no hook run.
    const Case cases[] = {
        {R"([{"name": "P", "components": [{"type": "LoaderProbe"}]}, {"name": "B", "colour": 1}])",
         "objects/1/colour: unknown key of an object (name, tag, layer, active, position, rotation, scale, components, children, or template)"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe"}]}, {"tag": "Player"}])", "objects/1: an object needs a \"name\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe"}]}, {"name": "a/b"}])",
         "objects/1/name: an object's name cannot contain '/' (it separates the parts of a path)"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe"}, {"type": "Nonexistent"}]}])",
         "objects/0/components/1/type: unknown component type \"Nonexistent\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "cuont": 1}]}])",
         "objects/0/components/0/cuont: LoaderProbe has no field \"cuont\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "seen": 1}]}])",
         "objects/0/components/0/seen: \"seen\" of LoaderProbe is read-only state, not an authored field"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "count": "7"}]}])",
         "objects/0/components/0/count: expected an integer, got the text \"7\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "count": 1.5}]}])",
         "objects/0/components/0/count: expected an integer, got the number 1.5"},
        {R"([{"name": "P", "position": [1, 2]}])", "objects/0/position: expected an array of 3 numbers, got an array of 2"},
        {R"([{"name": "P", "rotation": [0, "x", 0]}])", "objects/0/rotation/1: expected a number, got the text \"x\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "other": "Nobody"}]}])",
         "objects/0/components/0/other: no object at path \"Nobody\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "target": "P"}]}])",
         "objects/0/components/0/target: object \"P\" has no component of the field's type"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "onDone": [{"target": "P", "component": "LoaderTarget", "method": "Ping"}]}]}])",
         "objects/0/components/0/onDone/0/component: object \"P\" has no LoaderTarget"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "onDone": [{"target": "P", "component": "LoaderTarget", "method": "Add", "arg": "2"}]}, {"type": "LoaderTarget"}]}])",
         "objects/0/components/0/onDone/0/arg: expected an integer, got the text \"2\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "onDone": [{"target": "P", "component": "SceneObject", "method": "setActive", "arg": "yes"}]}]}])",
         "objects/0/components/0/onDone/0/arg: expected true or false, got the text \"yes\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "onDone": [{"target": "P", "component": "LoaderTarget", "method": "enabled", "arg": 1}]}, {"type": "LoaderTarget"}]}])",
         "objects/0/components/0/onDone/0/arg: expected true or false, got the integer 1"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "onDone": [{"target": "P", "component": "SceneObject", "method": "fly"}]}]}])",
         "objects/0/components/0/onDone/0/method: SceneObject has no operation \"fly\" (setActive, destroy)"},
        {R"([{"name": "P", "children": [{"name": "C", "components": [{"type": "LoaderProbe", "list": [1, 2, "3"]}]}]}])",
         "objects/0/children/0/components/0/list/2: expected an integer, got the text \"3\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "gears": [{"gear": 1}, {"gaer": 2}]}]}])",
         "objects/0/components/0/gears/1/gaer: unknown field \"gaer\" of LoaderGear"},
        {R"([{"name": "P", "layer": "Water"}])", "objects/0/layer: no layer named \"Water\" in the project"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "sees": ["UI", "Water"]}]}])",
         "objects/0/components/0/sees/1: no layer named \"Water\" in the project"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "sees": ["UI", ""]}]}])",
         "objects/0/components/0/sees/1: no layer named \"\" in the project"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "sees": "UI"}]}])",
         "objects/0/components/0/sees: expected an array of layer names, \"Everything\" or \"Nothing\", got the text \"UI\" (a single layer is written [\"UI\"])"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "sees": 9}]}])",
         "objects/0/components/0/sees: expected an array of layer names, \"Everything\" or \"Nothing\", got the integer 9"},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "tint": "#12345z"}]}])",
         "objects/0/components/0/tint: expected a colour \"#RRGGBB\" or [r, g, b(, a)], got the text \"#12345z\""},
        {R"([{"name": "P", "components": [{"type": "LoaderProbe", "curve": [{"time": 0, "valeu": 1}]}]}])",
         "objects/0/components/0/curve/0: unknown key \"valeu\" in a curve key (it has \"time\", \"value\", \"in\" and \"out\")"},
        {R"([{"name": "P", "tag": "Plyer"}])", "objects/0/tag: the tag \"Plyer\" is not one of the project's tags"},
        {R"([{"name": "P", "active": 1}])", "objects/0/active: expected true or false, got the integer 1"},
        {R"([{"name": "P", "components": [{"type": "Transform"}]}])",
         "objects/0/components/0/type: every object has its Transform: give \"position\", \"rotation\" and \"scale\" on the object"},
        {R"([{"name": "P", "components": [{"type": "LoaderGear"}]}])", "objects/0/components/0/type: \"LoaderGear\" is a record, not a component"},
        {R"([{"name": "P", "components": [{"enabled": false}]}])", "objects/0/components/0: a component needs a \"type\""},
        {R"({"name": "P"})", "objects: expected an array of objects, got an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        // The case's text is pasted in as it stands, so it need not be an array: the last case
        // puts an object there to get the message about the wrong kind.
        std::string text = std::string(R"({"name": "broken", "objects": )") + c.objects + "}";
        // The world and the list are used for all cases, so what a case leaves behind would
        // otherwise be blamed on the next one.
        hooks().clear();
        try {
            loadSceneJson(world, Json::parse(text), "broken.json", &project);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("broken.json: ") + c.message);
        }
        // Checked after each case, because a load that fails halfway has to take away the objects
        // it had already made, valid ones included.
        EXPECT_EQ(world.objectCount(), 0u);
        EXPECT_TRUE(hooks().empty());
    }
    // A probe still waiting to be started would show up now, since that hook comes with a frame
    // and not with the load.
    frames(1);
    EXPECT_TRUE(hooks().empty());
}

TEST_F(SceneLoaderTest, FileErrorsNameTheFile) {
    auto missing = data.path() / "missing.json";
    // The inner catch checks the message and throws the error on, so the outer check still fails
    // if nothing was thrown. The end of the message is the system's own text for a missing file.
    EXPECT_THROW(
        {
            try {
                loadScene(world, missing);
            } catch (const SceneError& e) {
                EXPECT_EQ(std::string(e.what()), "cannot read " + missing.string() + ": No such file or directory");
                throw;
            }
        },
        SceneError);

    auto bad = data.path() / "bad.json";
    // The array and the object are never closed, so the parser fails at the end of the text. The
    // temporary stream has closed the file before it is loaded.
    std::ofstream(bad) << "{\"objects\": [";
    try {
        loadScene(world, bad);
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
        // Just the start and the line number are compared; the rest is the JSON library's own
        // wording.
        EXPECT_EQ(std::string(e.what()).rfind(bad.string() + ": bad JSON: ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
    // Three wrong tops: an array instead of an object, a key the format does not know, and a scene
    // without "objects".
    for (const char* top : {R"([1])", R"({"objects": [], "extra": 1})", R"({"name": "x"})"}) {
        SCOPED_TRACE(top);
        EXPECT_THROW(loadSceneJson(world, Json::parse(top), "t.json"), SceneError);
    }
}

TEST_F(SceneLoaderTest, PathsResolveInsideTheSceneOnly) {
    // An object of an earlier scene with the same name is not the scene's object.
    auto& kept = world.createObject("Later");
    // This object was made first, has the name the scene refers to and has no LoaderTarget. If the
    // path were looked up in the whole world it could be found instead, and the reference would
    // fail or point to the wrong object.
    world.keepAcrossLoads(kept);
    loadSceneJson(world, Json::parse(kEveryKind), "kinds.json", &project);
    auto& p = *world.findByPath("Probe")->getComponent<LoaderProbe>();
    ASSERT_TRUE(p.target);
    EXPECT_NE(&p.target->object(), &kept);
    // Without a project only the "Default" layer exists, and any tag is taken.
    auto scene = Json::parse(R"({"objects": [{"name": "A", "tag": "Whatever", "layer": "Default"}]})");
    EXPECT_NO_THROW(loadSceneJson(world, scene, "plain.json"));
    // The scene has no "name", so it is called after its file without the ending: plain.json gives
    // "plain".
    EXPECT_EQ(loadSceneJson(world, scene, "plain.json").name, "plain");
}

TEST_F(SceneLoaderTest, TheExampleSceneOfTheFormatPageLoadsAndItsButtonWorks) {
    std::string doc = files::readText(std::filesystem::path(ZAV_SOURCE_DIR) / "docs/scene-format.md");
    // The example is cut out of the page by its heading and the first JSON fence after it, so
    // changing either one in the document breaks this test and not the loader.
    size_t at = doc.find("## A complete small scene");
    ASSERT_NE(at, std::string::npos);
    size_t begin = doc.find("```json\n", at);
    ASSERT_NE(begin, std::string::npos);
    // Skips the opening fence: three backticks, four letters and the line break make 8 characters.
    // The example then runs up to the next fence.
    begin += 8;
    std::string example = doc.substr(begin, doc.find("```", begin) - begin);
    Project bundled = Project::fromJson(Json::parse(files::readText(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json")),
                                        ZAV_SOURCE_DIR, "project.json");
    loadSceneJson(world, Json::parse(example), "example.json", &bundled);
    SceneObject* buy = world.findByPath("Canvas/Comprar");
    ASSERT_NE(buy, nullptr);
    // Lets the started hooks run before the click, as they would in a running game.
    frames(1);
    struct NoPaths : LoadContext {
        SceneObject* resolve(std::string_view) override { return nullptr; }
    } paths;
    // The button is found by its registered type name and clicked by its operation's name, so this
    // test needs no C++ type for it. The click has no argument, hence the null, and so no path to
    // resolve. The scene's own event then shows one object and hides the button.
    callOperation(*buy->getComponent("Button"), "click", nullptr, paths);
    EXPECT_TRUE(world.findByPath("Canvas/Obrigado")->activeSelf());
    EXPECT_FALSE(buy->activeSelf());
}

namespace {
// Fields typed as "a component that can be enabled", and one of a base type.
struct LoaderSwitch : Component {
    // The base type fits all components, so the field's type cannot choose between several on one
    // object. Naming the type next to the object does that; a bare path takes the first.
    Ref<Component> part;
    std::vector<Ref<Component>> parts;
    // A narrower type for comparison: the object form must name a component that also fits this
    // field.
    Ref<LoaderTarget> target;
};
ZAV_COMPONENT(LoaderSwitch) {
    t.field("part", &LoaderSwitch::part);
    t.field("parts", &LoaderSwitch::parts);
    t.field("target", &LoaderSwitch::target);
}
}  // namespace

TEST_F(SceneLoaderTest, AnyComponentIsNamedByItsObjectAndType) {
    // Cam has the probe first and the target second, so a bare "Cam" and the form naming
    // LoaderTarget lead to different components. It also stands after the object that refers to
    // it.
    const char* objects = R"([
      {"name": "S", "components": [{"type": "LoaderSwitch",
        "part": {"object": "Cam", "component": "LoaderTarget"},
        "parts": [{"object": "Cam", "component": "LoaderProbe"}, "Cam", null],
        "target": {"object": "Cam", "component": "LoaderTarget"}}]},
      {"name": "Cam", "components": [{"type": "LoaderProbe"}, {"type": "LoaderTarget"}]}])";
    loadSceneJson(world, Json::parse(std::string(R"({"objects": )") + objects + "}"), "s.json", &project);
    SceneObject& cam = *world.findByPath("Cam");
    auto& s = *world.findByPath("S")->getComponent<LoaderSwitch>();
    EXPECT_EQ(s.part.get(), cam.getComponent<LoaderTarget>());
    ASSERT_EQ(s.parts.size(), 3u);
    EXPECT_EQ(s.parts[0].get(), cam.getComponent<LoaderProbe>());
    EXPECT_EQ(s.parts[1].get(), cam.getComponent<LoaderProbe>());  // a plain path: the object's first component
    // A null stays in the list as an empty reference, so the entries keep their places.
    EXPECT_FALSE(s.parts[2]);
    EXPECT_EQ(s.target.get(), cam.getComponent<LoaderTarget>());
    std::string printed;
    ASSERT_TRUE(printField(s, "part", printed));
    // A reference prints as its object's path alone, without the component's type, so this text
    // does not tell Cam's two components apart.
    EXPECT_EQ(printed, "Cam");

    struct Case {
        const char* value;
        // Begins with "/" when one key of the value is at fault, which makes the place longer, and
        // with ":" when the value as a whole is wrong or lacks a key. A type that is registered
        // but not on the object gets another message than a type nobody registered.
        const char* message;  // after "s.json: objects/0/components/0/part"
    };
    const Case cases[] = {
        {R"({"object": "Cam", "component": "AudioSource"})", "/component: object \"Cam\" has no AudioSource"},
        {R"({"object": "Cam", "component": "Sprocket"})", "/component: unknown component type \"Sprocket\""},
        {R"({"object": "Nobody", "component": "LoaderTarget"})", "/object: no object at path \"Nobody\""},
        {R"({"component": "LoaderTarget"})", ": \"object\" is missing: the path of the object that has the component"},
        {R"({"object": "Cam"})", ": \"component\" is missing: the registered type of the component"},
        {R"({"object": "Cam", "component": "LoaderTarget", "method": "Ping"})",
         "/method: unknown key (a component is named by \"object\" and \"component\")"},
        {R"({"object": 3, "component": "LoaderTarget"})", "/object: expected an object path, got the integer 3"},
        {R"(7)", ": expected an object path, {\"object\": PATH, \"component\": TYPE} or null, got the integer 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = std::string(R"({"objects": [{"name": "S", "components": [{"type": "LoaderSwitch", "part": )") + c.value +
                           R"(}]}, {"name": "Cam", "components": [{"type": "LoaderProbe"}, {"type": "LoaderTarget"}]}]})";
        try {
            loadSceneJson(world, Json::parse(text), "s.json", &project);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("s.json: objects/0/components/0/part") + c.message);
        }
    }
    // A field of one component type takes the object form only for a component of that type.
    std::string wrongType = R"({"objects": [{"name": "S", "components": [{"type": "LoaderSwitch",
        "target": {"object": "Cam", "component": "LoaderProbe"}}]}, {"name": "Cam", "components": [{"type": "LoaderProbe"}]}]})";
    // Cam does have the LoaderProbe named here, so it is found and then refused for its type. The
    // same form was accepted above in a list of the base type.
    try {
        loadSceneJson(world, Json::parse(wrongType), "s.json", &project);
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_EQ(std::string(e.what()), "s.json: objects/0/components/0/target: the LoaderProbe of \"Cam\" is not a component of the field's type");
    }
}

TEST_F(SceneLoaderTest, LayerMasksTakeEverythingOrNothingAndPrintByTheProjectsLayerNames) {
    Scenes::install(world, project);  // the running project names the layers printed
    struct Case {
        const char* value;
        uint32_t bits;
        const char* printed;
    };
    // Mask is bit 3 and UI bit 1, so the bits are 8 + 2 = 0b1010, and they print in slot order and
    // not as written. "Nothing" and an empty list are the same mask, so both print as [].
    for (const Case& c : {Case{R"(["Mask", "UI"])", 0b1010u, "[UI, Mask]"}, Case{"[]", 0, "[]"}, Case{R"("Nothing")", 0, "[]"},
                          Case{R"("Everything")", 0xFFFFFFFFu, "Everything"}}) {
        SCOPED_TRACE(c.value);
        // All cases name their object P, so the last one has to go or the lookup by path could
        // find it again.
        world.clearScene();
        std::string text = std::string(R"({"objects": [{"name": "P", "components": [{"type": "LoaderProbe", "sees": )") + c.value + "}]}]}";
        loadSceneJson(world, Json::parse(text), "masks.json", &project);
        // Held as the base type, so printing has to find the field through the component's
        // registered type and not through its C++ type here.
        const Component& probe = *world.findByPath("P")->getComponent<LoaderProbe>();
        EXPECT_EQ(static_cast<const LoaderProbe&>(probe).sees.bits, c.bits);
        std::string out;
        ASSERT_TRUE(printField(probe, "sees", out));
        EXPECT_EQ(out, c.printed);
    }
    std::string out;
    // Bits 0 and 2 are set: slot 0 is Default, and slot 2 is the unnamed one.
    Codec<LayerMask>::print(LayerMask{0b101u}, {}, out);
    EXPECT_EQ(out, "[Default, 2]") << "a slot without a name prints as its number";
    const FieldInfo* f = Registry::get().find("LoaderProbe")->field("sees");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->typeName, "layer mask");
    // The probe gives this field no value of its own, so the registered default is the empty mask,
    // printed like the others.
    EXPECT_EQ(f->defaultText, "[]");
}
