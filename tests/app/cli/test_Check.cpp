// `zav check`: every problem of a scene, with its file and JSON path.
#include <fstream>

#include <gtest/gtest.h>

#include "app/cli/Check.h"
#include "engine/io/Files.h"
#include "support/TempFolder.h"

using namespace zav;
namespace fs = std::filesystem;

namespace {

// Gives each test a content folder of its own inside a temporary folder. The tests write scenes
// into it and run the checker within the test process, collecting the lines it reports.
class CheckTest : public ::testing::Test {
protected:
    CheckTest() {
        // A small project of its own: the bundled project's settings, a clip, a picture, a
        // graph and a template.
        fs::create_directories(content / "scenes");
        fs::create_directories(content / "prefabs");
        fs::create_directories(content / "audio");
        fs::create_directories(content / "textures");
        fs::create_directories(content / "animation");
        // The copies come from the source tree, and copy_file throws when a source is missing,
        // which fails the test before its body runs. The rider graph is the one that the object
        // with graph "rider" must find below.
        fs::copy_file(fs::path(ZAV_SOURCE_DIR) / "content/project.json", content / "project.json");
        fs::copy_file(fs::path(ZAV_SOURCE_DIR) / "content/animation/rider.json", content / "animation/rider.json");
        // A few letters stand in for the sound and the picture. The cases below expect no problem
        // for either name, so a file being there under the right name is what counts for them.
        write("audio/ok.wav", "RIFF");
        write("textures/rua.png", "png");
        // This template has no problem of its own, so whatever is reported where it is used comes
        // from the entry that uses it.
        write("prefabs/lamp.json", R"({"name": "Lamp", "components": [{"type": "AudioSource", "clip": {"file": "audio/ok.wav"}}]})");
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next call reads it. An existing file is replaced. A missing folder is not created
    // and raises no error, so folders have to be made first.
    void write(const std::string& name, const std::string& text) { std::ofstream(content / name) << text; }
    // Returns the reported lines in order and puts the exit code in `code`.
    std::vector<std::string> check(const std::vector<std::string>& scenes, int& code) {
        std::vector<std::string> lines;
        fs::path project = content / "project.json";
        // The first callback ignores the path it is given and answers with this fixture's project
        // file, so the bundled project is never consulted. The second copies each line into a
        // string, as a view need not stay valid after the call.
        code = cli::checkContent(
            scenes, [&](const fs::path*) { return std::optional<fs::path>(project); }, [&](std::string_view l) { lines.emplace_back(l); });
        return lines;
    }
    // Has to be declared before `content`, whose initializer reads its path; members are built in
    // the order of their declaration, and both before the constructor's body.
    test::TempFolder data;
    fs::path content = data.path() / "content";
};

}  // namespace

// A place is a path of keys and zero-based indexes: objects/0/children/2/components/0/image is the
// image of the first component on the third child of the first object. The cases that hold several
// faults show that the check goes on after the first one.
TEST_F(CheckTest, EveryProblemOfABrokenSceneIsListedWithItsPlace) {
    struct Case {
        const char* objects;
        // In the order the checker reports them, since the whole list is compared. In the material
        // case "material" comes before "mesh", although the scene writes the mesh first.
        std::vector<std::string> problems;  // after "error: SCENE: "
    };
    // Valid neighbours are mixed in to show that they stay silent: the sprite and texture "rua"
    // resolve without an extension, and the last Button of object B binds an operation that
    // exists. Object B of the material case reuses "M1" by name, and its missing texture is still
    // listed once, where the material is defined.
    const Case cases[] = {
        // Files the content names.
        {R"([{"name": "A", "components": [{"type": "AudioSource", "clip": {"file": "audio/queda.wav"}}]}])",
         {"objects/0/components/0/clip/file: no clip \"audio/queda.wav\" in the content folder"}},
        {R"([{"name": "A", "components": [{"type": "AudioSource", "clip": {"file": "../../../../etc/passwd"}}]}])",
         {"objects/0/components/0/clip/file: clip name \"../../../../etc/passwd\" must be a relative name inside the content folder, "
          "of letters, digits, spaces, '_', '-', '.' and '/' (no \"..\" part)"}},
        {R"([{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "teapot", "material": {"name": "M1", "mainTexture": "calcada"}}]},
             {"name": "B", "components": [{"type": "MeshRenderer", "material": "M1"}]},
             {"name": "C", "components": [{"type": "MeshRenderer", "mesh": "plane", "material": {"name": "M2", "mainTexture": "rua"}}]}])",
         {"objects/0/components/0/material: no texture \"calcada\" in the content folder",
          "objects/0/components/0/mesh: no mesh \"teapot\" in the content folder"}},
        {R"([{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "heightfield"}]}])",
         {"objects/0/components/0/mesh: the mesh \"heightfield\" needs a HeightFieldCollider on \"A\""}},
        {R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "I", "components": [{"type": "Image", "sprite": "icones/moeda"}]},
              {"name": "J", "components": [{"type": "Image", "sprite": "rua"}]},
              {"name": "B", "components": [{"type": "Button", "image": "/etc/hosts"}]}]}])",
         {"objects/0/children/0/components/0/sprite: no sprite \"icones/moeda\" in the content folder",
          "objects/0/children/2/components/0/image: sprite name \"/etc/hosts\" must be a relative name inside the content folder, of "
          "letters, digits, spaces, '_', '-', '.' and '/' (no \"..\" part)"}},
        {R"([{"name": "A", "components": [{"type": "AnimationController", "graph": "cavalo"}]}, {"name": "B", "components": [{"type": "AnimationController", "graph": "rider"}]}])",
         {"objects/0/components/0/graph: cannot read animation graph \"cavalo\": cannot read " + (content / "animation/cavalo.json").string() +
          ": No such file or directory"}},
        // References, types, fields and bindings; loading goes on past each.
        {R"([{"name": "A", "components": [{"type": "Rotor"}, {"type": "AudioSource", "volum": 1, "clip": {"file": "audio/ok.wav"}}]},
             {"name": "B", "components": [
                {"type": "Button", "onClick": [{"target": "A", "component": "AudioSource", "method": "tocar"}]},
                {"type": "Button", "onClick": [{"target": "Ninguem", "component": "AudioSource", "method": "play"}]},
                {"type": "Button", "onClick": [{"target": "A", "component": "Button", "method": "click"}]},
                {"type": "Button", "onClick": [{"target": "A", "component": "AudioSource", "method": "play"}]}]},
             {"name": "C", "shape": 1, "components": [{"type": "MotoController", "speedometerText": "A"}]}])",
         {"objects/0/components/0/type: unknown component type \"Rotor\"",
          "objects/0/components/1/volum: AudioSource has no field \"volum\"",
          "objects/1/components/0/onClick/0/method: AudioSource has no operation \"tocar\"",
          "objects/1/components/1/onClick/0/target: no object at path \"Ninguem\"",
          "objects/1/components/2/onClick/0/component: object \"A\" has no Button",
          "objects/2/components/0/speedometerText: object \"A\" has no component of the field's type",
          "objects/2/shape: unknown key of an object (name, tag, layer, active, position, rotation, scale, components, children, or template)"}},
        // Templates: their own problems, named by their file, and the entry's.
        {R"([{"template": "prefabs/lamp.json", "overrides": {"Lamp": {"AudioSource": {"clip": {"file": "audio/x.wav"}}}}},
             {"template": "prefabs/poste.json"},
             {"template": "prefabs/lamp.json", "overrides": {"Lampada": {"active": false}}}])",
         {"objects/0/overrides/Lamp/AudioSource/clip/file: no clip \"audio/x.wav\" in the content folder",
          "objects/1/template: cannot read the template \"prefabs/poste.json\": cannot read " + (content / "prefabs/poste.json").string() +
              ": No such file or directory",
          "objects/2/overrides/Lampada: no object \"Lampada\" in the template \"prefabs/lamp.json\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        // Each case overwrites the same file, so the scene path in the messages is the same
        // throughout.
        write("scenes/broken.json", std::string(R"({"objects": )") + c.objects + "}");
        int code = 0;
        std::vector<std::string> lines = check({(content / "scenes/broken.json").string()}, code);
        std::vector<std::string> expected;
        std::string scene = (content / "scenes/broken.json").string();
        for (const std::string& p : c.problems) expected.push_back("error: " + scene + ": " + p);
        // The summary counts the distinct templates that could be read. The template case names
        // lamp.json twice and an absent poste.json once, which gives "check: 1 scene, 1 template:
        // 3 problems". The other cases do not contain the word "template" and expect 0. One
        // problem takes the singular, as in the first case.
        expected.push_back("check: 1 scene, " + std::string(std::string(c.objects).find("template") != std::string::npos ? "1 template: " : "0 templates: ") +
                           std::to_string(c.problems.size()) + (c.problems.size() == 1 ? " problem" : " problems"));
        // Comparing whole lists also catches an extra line, a repeated one or a changed order.
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(code, 1);
    }
}

TEST_F(CheckTest, WithoutScenesTheWholeProjectIsCheckedTemplatesToo) {
    // The project's scenes are the bundled ones' names: a clean one, and two more files.
    write("project.json", [&] {
        // The argument is worked out before write opens the file, so the old project text is read
        // in full before it is truncated.
        auto j = nlohmann::json::parse(files::readText(content / "project.json"));
        // Each inner pair of braces with a text first becomes a key and its value, so this builds
        // an array of two objects.
        j["scenes"] = {{{"name", "rua"}, {"file", "scenes/rua.json"}}, {{"name", "praca"}, {"file", "scenes/praca.json"}}};
        // Leaves no start scene behind that might name a scene outside the new list.
        j.erase("startScene");
        return j.dump();
    }());
    write("scenes/rua.json", R"({"objects": [{"template": "prefabs/lamp.json"}]})");
    write("scenes/praca.json", R"({"objects": [{"name": "P"}]})");
    int code = 0;
    // An empty list of scenes asks for the whole project: rua and praca make 2 scenes, and the
    // lamp used by rua makes 1 template.
    EXPECT_EQ(check({}, code), (std::vector<std::string>{"check: 2 scenes, 1 template: no problems"}));
    EXPECT_EQ(code, 0);

    // A scene file the project does not list, and a template no scene uses, checked on its own.
    write("scenes/teste.json", R"({"objects": [{"name": "T", "components": [{"type": "Image", "sprite": "falta"}]}]})");
    // A template file is a bare array, so the place in its message starts at "0/" without
    // "objects/", and the message names the file relative to the content folder.
    write("prefabs/sobra.json", R"([{"name": "S", "components": [{"type": "MotoController", "speedometerText": "Fora"}]}])");
    // The counts grow to 3 scenes (rua, praca, teste) and 2 templates (lamp, sobra), with one
    // problem in each of the two new files.
    std::vector<std::string> lines = check({}, code);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "error: " + (content / "scenes/teste.json").string() + ": objects/0/components/0/sprite: no sprite \"falta\" in the content folder",
                         "error: prefabs/sobra.json: 0/components/0/speedometerText: no object at path \"Fora\"",
                         "check: 3 scenes, 2 templates: 2 problems"}));
    EXPECT_EQ(code, 1);

    // A broken project file is one problem.
    write("project.json", R"({"scenes": 1})");
    lines = check({}, code);
    // An assertion that stops the test, because reading lines[0] of an empty list would be
    // undefined.
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 matches only at the very start, so this tests a prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(lines[0].rfind("error: " + (content / "project.json").string() + ": scenes: expected an array", 0), 0u) << lines[0];
    EXPECT_EQ(code, 1);
}

// A text shown from a key needs the key in every locale's table, and every table whole.
TEST_F(CheckTest, ATranslatedKeyNeedsATextInEveryStringTable) {
    // The fixture does not make this folder, and write would silently produce nothing without it.
    fs::create_directories(content / "strings");
    write("strings/pt-BR.json", R"({"menu.play": "Jogar", "menu.quit": "Sair"})");
    write("strings/en.json", R"({"menu.play": "Play"})");
    // The value is a number, and "menu.quit" is absent as well. One line is expected for this
    // table, about the bad value, and none about the absent key.
    write("strings/es.json", R"({"menu.play": 1})");
    // The label comes first on A, so its TranslatedText is component 1, while on B it is component
    // 0. B has no key at all, which is reported once and not once for each table.
    write("scenes/menu.json", R"({"objects": [{"name": "A", "components": [{"type": "TextLabel"}, {"type": "TranslatedText", "key": "menu.quit"}]},
                                             {"name": "B", "components": [{"type": "TranslatedText"}]}]})");
    int code = 0;
    const std::string scene = "error: " + (content / "scenes/menu.json").string() + ": ";
    // The three problems are one from en.json, one from es.json and one from B. The Portuguese
    // table has both keys and adds nothing.
    EXPECT_EQ(check({(content / "scenes/menu.json").string()}, code),
              (std::vector<std::string>{scene + "objects/0/components/1/key: no text for \"menu.quit\" in the string table strings/en.json",
                                        scene + "objects/0/components/1/key: the string table strings/es.json: the value of \"menu.play\" must be a text",
                                        scene + "objects/1/components/0/key: a TranslatedText needs a key",
                                        "check: 1 scene, 0 templates: 3 problems"}));
    EXPECT_EQ(code, 1);
}
