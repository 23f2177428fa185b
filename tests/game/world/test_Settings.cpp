// The options panel's quality, shadow and language settings and the menu's scene, pause
// and quit operations, as the player and the preferences store see them.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Preferences.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Button.h"
#include "game/world/Languages.h"
#include "game/world/MenuControl.h"
#include "game/world/QualitySettingsManager.h"
#include "platform/locale/Localisation.h"
#include "support/ProjectSettings.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Config holds both components, so deactivating that one object cuts off the language change as
// well as the quality panel. Sol and Confirmar are plain objects whose active state shows whether
// shadows are on.
const char* kOptions = R"({"name": "Opcoes", "objects": [
  {"name": "Baixa", "components": [{"type": "Button"}]},
  {"name": "Media", "components": [{"type": "Button"}]},
  {"name": "Alta", "components": [{"type": "Button"}]},
  {"name": "Ultra", "components": [{"type": "Button"}]},
  {"name": "Sol"}, {"name": "Confirmar"},
  {"name": "Config", "components": [{"type": "QualitySettingsManager", "lowQuality": "Baixa", "mediumQuality": "Media",
     "highQuality": "Alta", "ultraQuality": "Ultra", "sol": "Sol", "confirm": "Confirmar"}, {"type": "Languages"}]}]})";

class SettingsTest : public test::TestWorld {
protected:
    // These Application settings are static and outlive a test, so each test starts from known
    // values. Six presets make 0 to 5 the accepted levels. Each temporary stream closes at the end
    // of its statement, so the string files are complete before install is given their folder.
    SettingsTest() {
        Application::setQualityPresetCount(6);
        Application::setQualityLevel(0);
        Application::setShadowsEnabled(false);
        std::filesystem::create_directories(data / "strings");
        for (const char* l : {"pt-BR", "en", "es"}) std::ofstream(data / (std::string("strings/") + l + ".json")) << "{}";
        locale::Localisation::install(world, {"pt-BR", "en", "es"}, data.path() / "strings");
    }
    // The preset count would otherwise carry over into whatever test runs next in the same
    // process.
    ~SettingsTest() override { Application::setQualityPresetCount(0); }
    // With n = 0 the scene is loaded but no frame has run, which lets a test act before the
    // components start. The default two frames are enough for a stored language to be applied.
    void load(int n = 2) {
        loadSceneJson(world, nlohmann::json::parse(kOptions), "opcoes.json");
        frames(n);
    }
    // What a restart of the program sees: the store as it was written, the engine's
    // settings as a new process has them, a localisation system not yet ready.
    void restartProgram() {
        world.clearScene();
        // Reloading returns to what was last saved, so a value that was set but not saved is lost
        // here.
        Preferences::reload();
        // Level 0 and shadows off differ from what the tests store, so a later level 5 or shadows
        // on can only have come from the store.
        Application::setQualityLevel(0);
        Application::setShadowsEnabled(false);
        locale::Localisation::install(world, {"pt-BR", "en", "es"}, data.path() / "strings");
    }
    QualitySettingsManager& quality() { return *world.findByPath("Config")->getComponent<QualitySettingsManager>(); }
    Languages& languages() { return *world.findByPath("Config")->getComponent<Languages>(); }
    // The flags run from low to ultra, and the button of the current level is the one that cannot
    // be pressed: level 0 locks the first, 3 the third and 5 the fourth.
    std::vector<bool> pressable() {
        std::vector<bool> out;
        for (const char* b : {"Baixa", "Media", "Alta", "Ultra"}) out.push_back(world.findByPath(b)->getComponent<Button>()->interactable);
        return out;
    }
    // The two marks must always agree. A mismatch is reported without stopping the test, and the
    // state of Sol is returned.
    bool marksShown() {
        bool sol = world.findByPath("Sol")->activeSelf(), confirm = world.findByPath("Confirmar")->activeSelf();
        EXPECT_EQ(sol, confirm);
        return sol;
    }
    // The index follows the order of the list given to install: 0 is pt-BR, 1 is en, 2 is es.
    int selectedLocale() { return locale::Localisation::of(world).selectedIndex(); }
};

}  // namespace

TEST_F(SettingsTest, AFirstRunStoresLevelZeroAndLeavesTheShadowsOffAndUnwritten) {
    load();
    EXPECT_EQ(quality().currentQualityLevel, 0);
    EXPECT_EQ(Application::qualityLevel(), 0);
    EXPECT_EQ(pressable(), (std::vector<bool>{false, true, true, true}));
    EXPECT_FALSE(Application::shadowsEnabled());
    EXPECT_FALSE(marksShown());
    EXPECT_FALSE(Preferences::hasKey("ShadowEnabled"));
    Preferences::reload();  // saved, not only set
    // The default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(Preferences::getInt("QualityLevel", -1), 0);

    // Level 4 has no button: every button can be pressed there.
    quality().ChangeQualityLevel(4);
    EXPECT_EQ(pressable(), (std::vector<bool>{true, true, true, true}));
    quality().ChangeQualityLevel(5);
    EXPECT_EQ(pressable(), (std::vector<bool>{true, true, true, false}));
    quality().ToggleShadows();
    EXPECT_TRUE(marksShown());
    EXPECT_TRUE(Application::shadowsEnabled());

    // No explicit save comes before this restart, so the level and shadow state found afterwards
    // show that both changes save themselves.
    restartProgram();
    load();
    EXPECT_EQ(quality().currentQualityLevel, 5);
    EXPECT_EQ(Application::qualityLevel(), 5);
    EXPECT_TRUE(marksShown());
    // The streamed message is evaluated only when the expectation fails, so logTexts()[0] is not
    // reached on an empty list.
    EXPECT_TRUE(logTexts().empty()) << logTexts()[0];
}

TEST_F(SettingsTest, TheStoredShadowValueReadsOnOnlyWhenItIsOne) {
    // 2 and -1 are there to show that a non-zero value is not enough to mean on. Naming the pair
    // type once lets the other entries be bare braces.
    for (auto [stored, on] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
        SCOPED_TRACE(stored);
        Preferences::setInt("ShadowEnabled", stored);
        // Without the save, the reload inside restartProgram would drop the value just set.
        Preferences::save();
        restartProgram();
        load();
        EXPECT_EQ(quality().shadowsEnabled, on);
        EXPECT_EQ(marksShown(), on);
        EXPECT_EQ(Application::shadowsEnabled(), on);
        // Nothing is written at start; a toggle writes the other state.
        EXPECT_EQ(Preferences::getInt("ShadowEnabled"), stored);
        quality().ToggleShadows();
        // The new value comes from the state as read, not from the stored number: a stored 2 reads
        // as off, so the toggle writes 1.
        EXPECT_EQ(Preferences::getInt("ShadowEnabled"), on ? 0 : 1);
        EXPECT_EQ(marksShown(), !on);
    }
}

TEST_F(SettingsTest, ALevelOutsideThePresetsIsRefusedAndNothingIsWritten) {
    // The level is set to 3 rather than the fixture's 0, so keeping the engine's level can be told
    // from falling back to the lowest.
    Application::setQualityLevel(3);  // what the engine had
    Preferences::setInt("QualityLevel", 9);
    Preferences::save();
    load();
    EXPECT_EQ(quality().currentQualityLevel, 3);
    EXPECT_EQ(Application::qualityLevel(), 3);
    // The refused 9 stays in the store; it is not replaced by the level kept.
    EXPECT_EQ(Preferences::getInt("QualityLevel"), 9);
    EXPECT_EQ(pressable(), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Nível de qualidade 9 fora das predefinições do projeto (0 a 5): mantido o nível 3"}));

    log.clear();
    quality().ChangeQualityLevel(-1);
    EXPECT_EQ(Application::qualityLevel(), 3);
    EXPECT_EQ(log.lines().size(), 1u);

    // No presets at all: the first run refuses level 0 too, and writes nothing.
    Preferences::deleteAll();
    // The deletion has to be saved too, or the restart would bring the old 9 back.
    Preferences::save();
    Application::setQualityPresetCount(0);
    restartProgram();
    // Cleared after the restart so that only what the load itself logs is compared.
    log.clear();
    load();
    EXPECT_FALSE(Preferences::hasKey("QualityLevel"));
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Nível de qualidade 0 fora das predefinições do projeto (nenhuma): mantido o nível 0"}));
}

TEST_F(SettingsTest, OnlyTheFirstOfTwoEarlyLanguageRequestsIsAppliedAndItOutlivesARestart) {
    // Both requests come before the system is ready (and before the component's own start).
    load(0);
    languages().ChangeLocale(2);
    languages().ChangeLocale(1);
    // A waiting change counts as active. That is why the second request is dropped, and the locale
    // ends as 2 and not 1.
    EXPECT_TRUE(languages().active());
    frames(3);
    EXPECT_EQ(selectedLocale(), 2);
    EXPECT_FALSE(languages().active());
    EXPECT_EQ(Preferences::getInt("Localekey", -1), 2);

    // Written, not saved: the run's end saves it, and the next run applies it at start.
    world.end();
    restartProgram();
    // A fresh install starts at index 0, so the 2 found after loading comes from the stored key.
    EXPECT_EQ(selectedLocale(), 0);
    load();
    EXPECT_EQ(selectedLocale(), 2);

    // Once ready, a request applies at once.
    languages().ChangeLocale(1);
    EXPECT_EQ(selectedLocale(), 1);

    // An index outside the locales: one warning, the locale and the store stay.
    log.clear();
    // 3 is the first index past the end of a list of three.
    languages().ChangeLocale(3);
    EXPECT_EQ(selectedLocale(), 1);
    EXPECT_EQ(Preferences::getInt("Localekey"), 1);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Idioma 3 fora da lista de idiomas (0 a 2): mantido en"}));
    EXPECT_FALSE(languages().active());

    // So is a stored one, at start.
    Preferences::setInt("Localekey", -4);
    // Saved by hand, since this time no end of run does it before the reload.
    Preferences::save();
    restartProgram();
    log.clear();
    load();
    EXPECT_EQ(selectedLocale(), 0);
    EXPECT_EQ(Preferences::getInt("Localekey"), -4);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SettingsTest, AChangeCutOffByADeactivationDoesNotBlockTheNextRequest) {
    load();
    // A system that never becomes ready in time: the change waits, then its object goes away.
    locale::Localisation::install(world, {"pt-BR", "en", "es"}, data.path() / "strings");
    languages().ChangeLocale(2);
    EXPECT_TRUE(languages().active());
    world.findByPath("Config")->setActive(false);
    world.findByPath("Config")->setActive(true);
    // Checked with no frame run since the reactivation: the waiting change must already be
    // forgotten, or the next request would be dropped as a second one.
    EXPECT_FALSE(languages().active());
    frames(1);
    languages().ChangeLocale(1);
    frames(1);
    // The cut-off request for 2 is not resumed later; only the new one takes effect.
    EXPECT_EQ(selectedLocale(), 1);
}

namespace {
class MenuTest : public test::TestWorld {
protected:
    MenuTest() {
        // In this JSON notation a brace list of string-keyed pairs becomes an object, so the extra
        // level of braces is what makes objects and components arrays. Marca has no components and
        // only serves to tell a fresh copy of the scene from the old one.
        nlohmann::json scene = {{"name", "fase"}, {"objects", {{{"name", "Menu"}, {"components", {{{"type", "MenuControl"}}}}}, {{"name", "Marca"}}}}};
        std::ofstream(folder / "fase.json") << scene.dump();
        std::ofstream(folder / "outra.json") << nlohmann::json{{"name", "outra"}, {"objects", nlohmann::json::array()}}.dump();
        nlohmann::json project = {{"scenes", {{{"name", "fase"}, {"file", "fase.json"}}, {{"name", "outra"}, {"file", "outra.json"}}}},
                                  {"settings", test::projectSettings()}};
        std::ofstream(folder / "project.json") << project.dump();
        scenes = &Scenes::install(world, Project::load(folder / "project.json"));
        scenes->load("fase");
        frames(1);
    }
    // Looked up at every call because a restart replaces the component, which would leave a kept
    // pointer dangling. It is null in a scene without a Menu object, such as outra.
    MenuControl* menu() {
        SceneObject* o = world.findByPath("Menu");
        return o ? o->getComponent<MenuControl>() : nullptr;
    }
    // The scene change asked for by the menu is carried out in applyPending, after the world's
    // step, so a test must step once before looking at the new scene.
    void step() {
        world.step(1.0f / 60);
        scenes->applyPending();
    }
    test::TempFolder folder;
    Scenes* scenes = nullptr;
};
}  // namespace

TEST_F(MenuTest, ARestartWhilePausedStaysPausedUntilResume) {
    menu()->Pause();
    EXPECT_TRUE(menu()->GameIsPaused);
    world.findByPath("Marca")->setActive(false);
    menu()->Restart();
    step();
    // The constructor's load was the first, so the restart makes two.
    EXPECT_EQ(scenes->loadCount(), 2);
    EXPECT_TRUE(world.findByPath("Marca")->activeSelf());  // a fresh copy of the scene
    EXPECT_FALSE(menu()->GameIsPaused);                    // a new component
    // Taken after the restart, so the exact comparison below covers only the ten paused steps.
    const double before = world.time().time;
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(world.time().timeScale, 0);
    EXPECT_EQ(world.time().time, before);
    // The new component's own flag says not paused, yet Resume must still set the time running
    // again.
    menu()->Resume();
    step();
    EXPECT_GT(world.time().time, before);

    menu()->LoadLevel("outra");
    step();
    EXPECT_EQ(scenes->currentName(), "outra");
    EXPECT_EQ(world.time().timeScale, 1);
}

namespace {
struct QuitCounter : Component {
    using Component::Component;
    int quits = 0;
    void onQuit() override { ++quits; }
};
}  // namespace

TEST_F(MenuTest, QuitRaisesOnQuitOnceAndAsksTheRunToEnd) {
    auto& counter = world.createObject("Contador").addComponent<QuitCounter>();
    menu()->QuitGame();
    EXPECT_EQ(counter.quits, 1);
    EXPECT_TRUE(Application::quitRequested());
    // Ending the run after a quit must not raise onQuit a second time.
    world.end();
    EXPECT_EQ(counter.quits, 1);
}
