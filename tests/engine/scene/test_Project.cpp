/*
 * Checks the project file: reading it, looking up its scenes, layers and tags, and the messages
 * for broken ones. Most tests parse a small valid project held in memory, some after changing one
 * value in it; the first loads the bundled content and also checks that its settings and quality
 * levels reach Application. A layer's place in the list is its bit number, so the order of the
 * names matters as much as the names.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"

using namespace zav;
using Json = nlohmann::json;

namespace {

// A fresh copy for each call, so a test may break it freely. Slot 2 has no name, which puts Mask
// at index 3, and no start scene is given, so the default can be seen.
Json validProject() {
    return Json::parse(R"({
      "scenes": [{"name": "city", "file": "scenes/city.json"}, {"name": "menu", "file": "scenes/menu.json"}],
      "layers": ["Default", "UI", "", "Mask"],
      "tags": ["Player"],
      "quality": [{"name": "Baixo", "shadowMapSize": 512, "shadowDistance": 20}],
      "locales": ["pt-BR", "en"],
      "settings": {"saveKey": "abcdefghijklmnopqrstuvwxyz012345", "saveIv": "0123456789012345",
                   "bannerAdUnitId": "b", "interstitialAdUnitId": "i", "rewardedAdUnitId": "r",
                   "channelUrl": "https://example.com"}
    })");
}

}  // namespace

TEST(ProjectTest, BundledProjectListsCityThenMenuAndHandsOverItsSettings) {
    // Emptied first, so the settings read at the end can only come from the load below.
    Application::setBuildSettings(Json::object());
    Project p = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
    ASSERT_GE(p.scenes.size(), 2u);
    EXPECT_EQ(p.sceneIndex("city"), 0);
    EXPECT_EQ(p.sceneIndex("menu"), 1);
    // The path takes a detour through "..", so it matches only if paths are compared in normal
    // form and not as texts.
    EXPECT_EQ(p.sceneIndexOfFile(std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/../scenes/menu.json"), 1);
    for (const char* layer : {"Default", "Mask", "Pongador", "cabeca"}) EXPECT_GE(p.layerIndex(layer), 0) << layer;
    for (const char* tag : {"Untagged", "Player", "Car", "Motos", "Ground", "Peoples", "MainCamera"}) EXPECT_TRUE(p.hasTag(tag)) << tag;
    EXPECT_GE(p.quality.size(), 6u);  // the quality menu uses levels 0 to 5
    EXPECT_EQ(p.locales, (std::vector<std::string>{"pt-BR", "en", "es"}));
    EXPECT_EQ(p.startScene, "menu");
    EXPECT_EQ(Application::qualityPresetCount(), static_cast<int>(p.quality.size()));
    EXPECT_EQ(Application::buildSetting("saveKey").size(), 32u);
    EXPECT_EQ(Application::buildSetting("saveIv").size(), 16u);
    EXPECT_NO_THROW(Application::buildSetting("rewardedAdUnitId"));
    EXPECT_NO_THROW(Application::buildSetting("channelUrl"));
}

TEST(ProjectTest, LayerAndSceneLookups) {
    Project p = Project::fromJson(validProject(), "/game/content", "project.json");
    EXPECT_EQ(p.layerIndex("Mask"), 3);
    EXPECT_EQ(p.layerIndex(""), -1);  // an unused slot is no name
    EXPECT_EQ(p.layerIndex("mask"), -1);
    EXPECT_EQ(p.layerName(3), "Mask");
    EXPECT_EQ(p.layerName(40), "");
    // Default is slot 0 and Mask slot 3, so the mask is 1 + 8 = 0b1001. An unknown name throws
    // here, while layerIndex answers -1 for one.
    EXPECT_EQ(p.layerMask({"Default", "Mask"}), 0b1001u);
    EXPECT_THROW(p.layerMask({"Water"}), ProjectError);
    EXPECT_EQ(p.scenes[1].file, std::filesystem::path("/game/content/scenes/menu.json"));
    EXPECT_EQ(p.sceneIndex("nope"), -1);
    EXPECT_TRUE(p.hasTag("Untagged"));  // always there
    EXPECT_EQ(p.quality[0].shadowMapSize, 512);
    EXPECT_EQ(p.startScene, "city");  // the first scene, when none is named
    Json j = validProject();
    j["startScene"] = "menu";
    EXPECT_EQ(Project::fromJson(j, "/game/content", "project.json").startScene, "menu");
}

TEST(ProjectTest, BrokenProjectsNameTheKey) {
    struct Case {
        const char* pointer;  // JSON pointer of the value to replace
        Json value;
        const char* message;
    };
    // With a duplicate the later entry is blamed: writing Mask into slot 2 clashes with the one
    // already in slot 3, so the message says layers/3. The 33 layers are all unnamed, so their
    // number is the one thing wrong with them.
    const Case cases[] = {
        {"/settings/saveKey", "short", "project.json: settings/saveKey: must be 32 ASCII letters and digits"},
        {"/settings/saveKey", "abcdefghijklmnopqrstuvwxyz01234!", "project.json: settings/saveKey: must be 32 ASCII letters and digits"},
        {"/settings/saveIv", "012345678901234x", "project.json: settings/saveIv: must be 16 ASCII digits"},
        {"/settings/channelUrl", 5, "project.json: settings/channelUrl: expected a text, got the number 5"},
        {"/scenes/1/name", "city", "project.json: scenes/1/name: the scene \"city\" is listed twice"},
        {"/scenes/0", "city", "project.json: scenes/0: expected {\"name\", \"file\"}, got the text \"city\""},
        {"/layers/2", "Mask", "project.json: layers/3: the layer \"Mask\" is named twice"},
        {"/layers", Json(std::vector<std::string>(33, "")), "project.json: layers: there are only 32 layer slots"},
        {"/quality/0/shadowSize", 5, "project.json: quality/0/shadowSize: unknown quality setting \"shadowSize\""},
        {"/tags/0", false, "project.json: tags/0: expected a text, got a boolean"},
        {"/startScene", "praia", "project.json: startScene: no scene named \"praia\" in \"scenes\""},
        {"/locales/1", "../saveData", "project.json: locales/1: a locale is 1 to 32 ASCII letters, digits, '-' and '_' (\"pt-BR\"), got \"../saveData\""},
        {"/locales/1", "", "project.json: locales/1: a locale is 1 to 32 ASCII letters, digits, '-' and '_' (\"pt-BR\"), got \"\""},
        {"/locales/1", "pt-BR", "project.json: locales/1: the locale \"pt-BR\" is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        Json j = validProject();
        // Indexing by a JSON pointer replaces a value that is there and adds a key that is not,
        // which is how shadowSize and startScene get in.
        j[Json::json_pointer(c.pointer)] = c.value;
        try {
            Project::fromJson(j, "/x", "project.json");
            ADD_FAILURE() << "accepted";
        } catch (const ProjectError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A missing section cannot be written as a replaced value, so it has its own check.
    Json noSettings = validProject();
    noSettings.erase("settings");
    EXPECT_THROW(Project::fromJson(noSettings, "/x", "p.json"), ProjectError);
}

TEST(ProjectTest, ALayerBitByNameAndNoneWithOneErrorForAMissingLayer) {
    Project p = Project::minimal();
    p.layers[0] = "Default";
    p.layers[10] = "cabeca";
    p.layers[31] = "Last";
    LogCapture log;
    EXPECT_EQ(p.layerBit("Default"), 1u);
    EXPECT_EQ(p.layerBit("cabeca"), 1u << 10);
    EXPECT_EQ(p.layerBit("Last"), 1u << 31);
    EXPECT_TRUE(log.lines().empty());
    // Names must match in case, and the empty text is refused although many slots have no name.
    // The log is cleared for each name, so one lookup must write exactly one line.
    for (const char* missing : {"Cabeca", "", "Mask"}) {
        log.clear();
        EXPECT_EQ(p.layerBit(missing), std::nullopt) << missing;
        EXPECT_EQ(log.texts(), std::vector<std::string>{"no layer named \"" + std::string(missing) + "\" in the project"});
    }
    // Slots run from 0 to 31; a shift by -1 or 32 is undefined in C++, so these have to be turned
    // away before shifting.
    for (int slot : {-1, 32}) EXPECT_EQ(Project::slotBit(slot), std::nullopt) << slot;

    World bare;  // no scene manager, so no project
    log.clear();
    EXPECT_EQ(Scenes::layerBit(bare, "cabeca"), std::nullopt);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"no layer named \"cabeca\": no project is loaded"});
}
