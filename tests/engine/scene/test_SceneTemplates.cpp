/*
 * Loads small scenes that place template files and checks the objects that come out, or the start
 * of the error text when loading must fail. The fixture writes two templates into the data folder,
 * one nested in the other, and builds a project in memory over that folder. A test then wraps its
 * objects in a scene, loads it into the fixture's world and finds the results by path. The last
 * two tests leave that project aside: one loads a scene file with no project, the other takes its
 * entry from the documentation page and uses the bundled project.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/io/Files.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestWorld.h"
#include "support/ProjectSettings.h"

using namespace zav;
using Json = nlohmann::json;

namespace {

struct TemplateSettings {
    int gear = 1;
    float ratio = 0.5f;
};
ZAV_RECORD(TemplateSettings) {
    t.field("gear", &TemplateSettings::gear);
    t.field("ratio", &TemplateSettings::ratio);
}

// The two references cover both directions a template can point: other at an object of its own
// copy, outside at an object that only the surrounding scene has.
struct TemplateProbe : Component {
    int count = 0;
    Ref<SceneObject> other;
    Ref<SceneObject> outside;
    TemplateSettings settings;
};
// These names are the keys that templates and overrides use and that error paths repeat, as in
// "TemplateProbe/settings/gear". Renaming one means changing the JSON texts and expected messages
// below.
ZAV_COMPONENT(TemplateProbe) {
    t.field("count", &TemplateProbe::count);
    t.field("other", &TemplateProbe::other);
    t.field("outside", &TemplateProbe::outside);
    t.field("settings", &TemplateProbe::settings);
}

class SceneTemplatesTest : public test::TestWorld {
protected:
    SceneTemplatesTest() {
        // Comes before the writes because an output stream does not create missing folders.
        std::filesystem::create_directories(data / "prefabs");
        // A layer's number is its place in this list, so "UI" is layer 1, which the nested
        // template test relies on.
        Json p = {{"scenes", Json::array()},
                  {"layers", {"Default", "UI"}},
                  {"settings", test::projectSettings()}};
        project = Project::fromJson(p, data.path(), "project.json");
        // One object whose probe points into its own copy and out to the scene.
        write("prefabs/bike.json", R"({"name": "Bike", "position": [0, 0, 5], "children": [
            {"name": "Bar", "components": [
              {"type": "TemplateProbe", "count": 1, "other": "Bike/Bar", "outside": "Road", "settings": {"ratio": 2}},
              {"type": "TemplateProbe", "count": 2}]}]})");
        // Two objects, the second pointing at the first, and a bike of its own.
        write("prefabs/rig.json", R"([
            {"name": "Panel", "layer": "UI", "children": [{"template": "prefabs/bike.json", "name": "Shown"}]},
            {"name": "Keeper", "components": [{"type": "TemplateProbe", "other": "Panel/Shown/Bar"}]}])");
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read by the next one.
    void write(const std::string& name, const std::string& text) { std::ofstream(data / name) << text; }
    // Takes the text of a whole JSON array and splices it in as the scene's objects. "scene.json"
    // is only the label that error messages start with here; the scene itself comes from memory.
    LoadedScene load(const std::string& objects) {
        return loadSceneJson(world, Json::parse(R"({"name": "s", "objects": )" + objects + "}"), "scene.json", &project);
    }
    // Picks among the probes on one object by their order: on the bike's bar, 0 is the one written
    // with count 1 and 1 the one with count 2. An index past the end throws from at().
    TemplateProbe& probe(const std::string& path, int which = 0) {
        SceneObject* o = world.findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponents<TemplateProbe>().at(static_cast<size_t>(which));
    }
    Project project;
};

}  // namespace

TEST_F(SceneTemplatesTest, CopiesComeInPlaceWithTheirChangesAndPointIntoThemselves) {
    // Override keys use the names inside the template, so the entry says "Bike/Bar" even though
    // its copy is called Bike2. A bare "TemplateProbe" means the first of that type on the object
    // and "TemplateProbe[1]" the second. "Road" has to be in the scene because every bike,
    // including the one inside the rig, points out to it.
    LoadedScene s = load(R"([
        {"name": "Road"},
        {"template": "prefabs/bike.json", "name": "Bike2", "position": [1, 2, 3],
         "overrides": {"Bike/Bar": {"active": false, "TemplateProbe": {"count": 7, "settings": {"gear": 3}},
                                    "TemplateProbe[1]": {"enabled": false}}}},
        {"template": "prefabs/bike.json"},
        {"template": "prefabs/rig.json"},
        {"name": "Last"}])");

    // Five entries give six roots: the rig has two top-level objects, and both take the place of
    // its single entry, between "Bike" and "Last".
    std::vector<std::string> roots;
    for (SceneObject* r : s.roots) roots.push_back(r->name);
    EXPECT_EQ(roots, (std::vector<std::string>{"Road", "Bike2", "Bike", "Panel", "Keeper", "Last"}));

    // The changed copy: renamed and moved, its probe changed field by field, the rest kept.
    EXPECT_EQ(world.findByPath("Bike2")->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_FALSE(world.findByPath("Bike2/Bar")->activeSelf());
    TemplateProbe& changed = probe("Bike2/Bar");
    EXPECT_EQ(changed.count, 7);
    EXPECT_EQ(changed.settings.gear, 3);
    // The 2 comes from the template; the override named only gear.
    EXPECT_EQ(changed.settings.ratio, 2.0f);
    EXPECT_FALSE(probe("Bike2/Bar", 1).enabled());
    // "Bike/Bar" inside each copy is that copy's own bar, whatever the copy is called.
    EXPECT_EQ(changed.other.get(), world.findByPath("Bike2/Bar"));
    // The bike has no "Road" of its own, so this path is found in the scene around it.
    EXPECT_EQ(changed.outside.get(), world.findByPath("Road"));

    // The plain copy is the template as written.
    TemplateProbe& plain = probe("Bike/Bar");
    EXPECT_EQ(world.findByPath("Bike")->transform().localPosition(), Vec3(0, 0, 5));
    // Still 1 although the copy before it was set to 7: overrides touch their own copy and not the
    // template that later entries use.
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(plain.other.get(), world.findByPath("Bike/Bar"));
    EXPECT_TRUE(probe("Bike/Bar", 1).enabled());

    // A template inside a template: placed as a child, and found by the outer copy's paths.
    EXPECT_EQ(world.findByPath("Panel")->layer(), 1);
    // The bike's own "Bike/Bar" still means its own bar, even renamed to "Shown" and nested one
    // level down.
    EXPECT_EQ(probe("Panel/Shown/Bar").other.get(), world.findByPath("Panel/Shown/Bar"));
    // This path starts at the rig's other top-level object and continues into the nested bike
    // under the name the rig gave it.
    EXPECT_EQ(probe("Keeper").other.get(), world.findByPath("Panel/Shown/Bar"));
    EXPECT_EQ(probe("Panel/Shown/Bar").outside.get(), world.findByPath("Road"));
}

// A message names the file at fault and the path inside it, then each placement from the innermost
// outwards. Paths follow the file's shape: broken.json holds a single object, so its path starts
// at "children/0", while b.json holds an array and starts at "0/children/0".
TEST_F(SceneTemplatesTest, FaultsNameTheTemplateFileAndWhereItWasPlaced) {
    // These two place each other. Starting from a.json, the loop is noticed in b.json, at the
    // entry that would open a.json again, hence the chain a, b, a in the message.
    write("prefabs/a.json", R"([{"template": "prefabs/b.json"}])");
    write("prefabs/b.json", R"([{"name": "B", "children": [{"template": "prefabs/a.json"}]}])");
    write("prefabs/broken.json", R"({"name": "X", "children": [{"name": "Y", "components": [{"type": "TemplateProbe", "count": "many"}]}]})");
    write("prefabs/lost.json", R"({"name": "X", "components": [{"type": "TemplateProbe", "other": "Nowhere"}]})");
    write("prefabs/bad.json", R"([{"name": )");
    // Its one top-level object is itself a template entry, so a "name" placed beside it has no
    // plain object to change.
    write("prefabs/inner.json", R"([{"template": "prefabs/bike.json"}])");
    // The message is the expected beginning of the error, not all of it, so rows ending in ": "
    // leave the reader's or parser's own wording open.
    struct Case {
        const char* objects;
        const char* message;
    };
    const Case cases[] = {
        {R"([{"template": "prefabs/broken.json"}])",
         "prefabs/broken.json: children/0/components/0/count: expected an integer, got the text \"many\" (in the copy placed at "
         "scene.json: objects/0)"},
        {R"([{"name": "P", "children": [{"template": "prefabs/rig.json"}, {"template": "prefabs/lost.json"}]}])",
         "prefabs/lost.json: components/0/other: no object at path \"Nowhere\" (in the copy placed at scene.json: "
         "objects/0/children/1)"},
        {R"([{"template": "prefabs/a.json"}])",
         "prefabs/b.json: 0/children/0/template: the template \"prefabs/a.json\" contains itself: prefabs/a.json -> prefabs/b.json "
         "-> prefabs/a.json (in the copy placed at prefabs/a.json: 0 in the copy placed at scene.json: objects/0)"},
        {R"([{"template": "prefabs/none.json"}])", "scene.json: objects/0/template: cannot read the template \"prefabs/none.json\": "},
        {R"([{"template": "prefabs/bad.json"}])", "scene.json: objects/0/template: the template \"prefabs/bad.json\" is not valid JSON: "},
        {R"([{"template": "../secret.json"}])",
         "scene.json: objects/0/template: template name \"../secret.json\" must be a relative name inside the content folder"},
        {R"([{"template": 3}])", "scene.json: objects/0/template: expected a template file name, got the integer 3"},
        {R"([{"template": "prefabs/rig.json", "position": [0, 1, 0]}])",
         "scene.json: objects/0/position: \"position\" beside \"template\" changes the copy's one top-level object, but "
         "\"prefabs/rig.json\" has 2 (change them under \"overrides\")"},
        {R"([{"template": "prefabs/inner.json", "name": "Outer"}])",
         "scene.json: objects/0/name: \"name\" beside \"template\" changes the copy's one top-level object, but that of "
         "\"prefabs/inner.json\" is itself a template entry (change it there)"},
        {R"([{"template": "prefabs/bike.json", "colour": 1}])", "scene.json: objects/0/colour: unknown key of a template entry"},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike/Bar": {"TemplateProbe": {"count": "x"}}}}])",
         "scene.json: objects/0/overrides/Bike/Bar/TemplateProbe/count: expected an integer, got the text \"x\""},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike/Bar": {"TemplateProbe": {"settings": {"gear": "x"}}}}}])",
         "scene.json: objects/0/overrides/Bike/Bar/TemplateProbe/settings/gear: expected an integer, got the text \"x\""},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike/Bar": {"TemplateProbe": {"cuont": 1}}}}])",
         "scene.json: objects/0/overrides/Bike/Bar/TemplateProbe/cuont: TemplateProbe has no field \"cuont\""},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike/Seat": {"active": false}}}])",
         "scene.json: objects/0/overrides/Bike/Seat: no object \"Bike/Seat\" in the template \"prefabs/bike.json\""},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike/Bar": {"TemplateProbe[2]": {"count": 1}}}}])",
         "scene.json: objects/0/overrides/Bike/Bar/TemplateProbe[2]: the object \"Bike/Bar\" of the template \"prefabs/bike.json\" "
         "has no TemplateProbe[2]"},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike/Bar": {"Colour": {"r": 1}}}}])",
         "scene.json: objects/0/overrides/Bike/Bar/Colour: not a key of an object (tag, layer, active, position, rotation, scale) "
         "nor a component type"},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike/Bar": {"name": "Handle"}}}])",
         "scene.json: objects/0/overrides/Bike/Bar/name: a copy keeps the template's names"},
        {R"([{"template": "prefabs/bike.json", "overrides": {"Bike": {"position": [1, 2]}}}])",
         "scene.json: objects/0/overrides/Bike/position: expected an array of 3 numbers, got an array of 2"},
        {R"([{"name": "P", "overrides": {}}])", "scene.json: objects/0/overrides: \"overrides\" belongs beside \"template\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        std::string objects = c.objects;
        // Goes in just before the closing bracket, so "Road" comes last and the tested entry keeps
        // its index 0 in the expected paths. The row's text must therefore end in "]" and hold at
        // least one entry.
        objects.insert(objects.size() - 1, R"(, {"name": "Road"})");  // what the bike points out to
        try {
            load(objects);
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            // Cuts the real text to the expected length before comparing; the full text is printed
            // when they differ.
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << e.what();
        }
        // A failed load must leave nothing behind, not even objects built before the fault was
        // met. It also means the next row starts with an empty world.
        EXPECT_EQ(world.objectCount(), 0u);
    }
}

// With no project to supply a content folder, "prefabs/bike.json" is looked up beside scene.json,
// which is why the scene is written into the data folder.
TEST_F(SceneTemplatesTest, WithoutAProjectTemplatesComeFromTheScenesFolder) {
    std::ofstream(data / "scene.json") << R"({"objects": [{"name": "Road"}, {"template": "prefabs/bike.json"}]})";
    loadScene(world, data / "scene.json");
    EXPECT_EQ(probe("Bike/Bar").outside.get(), world.findByPath("Road"));
}

// Ties the documentation to the loader: the page's example must parse as one object entry and give
// the values checked below, so editing the page or the bundled bike can fail this test.
TEST_F(SceneTemplatesTest, TheFormatPagesExampleChangesACopyOfTheBundledBike) {
    std::string doc = files::readText(std::filesystem::path(ZAV_SOURCE_DIR) / "docs/scene-format.md");
    size_t at = doc.find("\"template\": \"prefabs/bike.json\"");
    ASSERT_NE(at, std::string::npos);
    // Searches back from the template key to the fence that opens its block; 8 is the length of
    // that fence with its line break, so the entry starts right after it.
    size_t begin = doc.rfind("```json\n", at) + 8;
    std::string entry = doc.substr(begin, doc.find("```", begin) - begin);
    Project bundled = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
    // The documented entry and an unchanged bike are loaded side by side, so the checks can tell
    // Moto2's changes from what the template holds.
    Json scene = {{"objects",
                   {Json::parse(R"({"name": "Canvas", "children": [{"name": "Velocimetro", "components": [{"type": "TextLabel"}]}]})"),
                    Json::parse(entry), Json::parse(R"({"template": "prefabs/bike.json"})")}}};
    loadSceneJson(world, scene, "example.json", &bundled);
    SceneObject& changed = *world.findByPath("Moto2");
    EXPECT_EQ(changed.transform().localPosition(), Vec3(4, 0, -150));
    EXPECT_FALSE(world.findByPath("Moto2/VisualPiloto")->activeSelf());
    EXPECT_TRUE(world.findByPath("Moto/VisualPiloto")->activeSelf());
    std::string mass, topSpeed, torque, handles;
    // The value comes back as text through the last argument, so the comparisons are with "14" and
    // not 14. A dotted name, as in "engineSettings.topSpeed", reaches into a nested record.
    ASSERT_TRUE(printField(*world.findByPath("Moto2/RodaTraseira")->getComponent("RigidBody"), "mass", mass));
    ASSERT_TRUE(printField(*changed.getComponent("MotoController"), "engineSettings.topSpeed", topSpeed));
    ASSERT_TRUE(printField(*changed.getComponent("MotoController"), "engineSettings.torque", torque));
    ASSERT_TRUE(printField(*changed.getComponent("MotoController"), "motoGeometry.handles", handles));
    EXPECT_EQ(mass, "14");
    EXPECT_EQ(topSpeed, "32");
    EXPECT_EQ(torque, "80");  // kept from the template
    // A reference prints as a path, and this one starts with the copy's new name: it points into
    // Moto2 and not into the plain Moto.
    EXPECT_EQ(handles, "Moto2/Guidao");
}
