// The localisation system's readiness, its string tables (missing keys, broken tables) and
// the text component that follows the selected locale.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Sequence.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "platform/locale/Localisation.h"
#include "platform/locale/TranslatedText.h"
#include "support/TestWorld.h"

using namespace zav;
using locale::Localisation;

namespace {

// Both tables are written before a test installs the system. The English one leaves out menu.quit,
// which the missing key test depends on.
class LocalisationTest : public test::TestWorld {
protected:
    LocalisationTest() {
        std::filesystem::create_directories(data / "strings");
        write("pt-BR", R"({"menu.play": "Jogar", "menu.quit": "Sair"})");
        write("en", R"({"menu.play": "Play"})");
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before install reads it. Writing a locale again replaces its table.
    void write(const std::string& locale, const std::string& text) { std::ofstream(data / ("strings/" + locale + ".json")) << text; }
    // The order of the list gives the indexes for setSelectedLocale: by default 0 is pt-BR and 1
    // is en.
    Localisation& install(std::vector<std::string> locales = {"pt-BR", "en"}) {
        return Localisation::install(world, std::move(locales), data / "strings");
    }
};

// Waits on the initialisation as a scene's component would; the flag shows whether the sequence
// got past the wait.
struct Waiter : Component {
    using Component::Component;
    bool resumed = false;
    Sequence waitForIt() {
        co_await waitFor(Localisation::of(world()).initialisation());
        resumed = true;
    }
};

}  // namespace

TEST_F(LocalisationTest, IsReadyOnlyAfterItsInitialisationCompletes) {
    Localisation& l = install();
    auto& w = world.createObject("W").addComponent<Waiter>();
    w.startSequence(w.waitForIt());
    EXPECT_FALSE(l.ready());
    EXPECT_FALSE(w.resumed);
    // The first frame completes the initialisation; the waiter is given one more frame to resume.
    frames(1);
    EXPECT_TRUE(l.ready());
    frames(1);
    EXPECT_TRUE(w.resumed);
    // Texts are there from the start, in the first locale.
    EXPECT_EQ(l.selectedLocale(), "pt-BR");
    EXPECT_EQ(l.text("menu.play"), "Jogar");
    // With two locales the valid indexes are 0 and 1. A refused index returns false and leaves the
    // selection as it was.
    EXPECT_FALSE(l.setSelectedLocale(2));
    EXPECT_FALSE(l.setSelectedLocale(-1));
    EXPECT_EQ(l.selectedIndex(), 0);
}

// The key is shown even though the pt-BR table has a text for menu.quit: there is no falling back
// to another locale.
TEST_F(LocalisationTest, AMissingKeyShowsItselfAndWarnsOncePerLocale) {
    Localisation& l = install();
    ASSERT_TRUE(l.setSelectedLocale(1));
    EXPECT_EQ(l.text("menu.quit"), "menu.quit");
    EXPECT_EQ(l.text("menu.quit"), "menu.quit");
    EXPECT_EQ(l.text("nada"), "nada");
    // Three lookups leave two lines, because the second menu.quit is not reported again.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"no text for \"menu.quit\" in the string table en: the key is shown",
                                                    "no text for \"nada\" in the string table en: the key is shown"}));
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
}

TEST_F(LocalisationTest, ABrokenTableIsOneErrorAndItsKeysShowThemselvesQuietly) {
    // The three faults lie at different depths: text cut off in the middle, a whole document of
    // the wrong kind, and one value of the wrong type.
    for (auto [text, what] : {std::pair<const char*, const char*>{"{\"a\": ", "is not valid JSON"},
                              {"[\"a\"]", "must be a JSON object of key and text"},
                              {"{\"menu.play\": 3}", "the value of \"menu.play\" must be a text"}}) {
        SCOPED_TRACE(text);
        write("en", text);
        // Clearing the log lets each round count its own lines, as install runs again in the same
        // world.
        log.clear();
        Localisation& l = install();
        // The error is there right after install, before the broken locale is selected.
        EXPECT_EQ(logTexts(), (std::vector<std::string>{std::string("string table strings/en.json: ") + what + "; its texts show their keys"}));
        ASSERT_TRUE(l.setSelectedLocale(1));
        EXPECT_EQ(l.text("menu.play"), "menu.play");
        // Looking up a key in a broken table adds no warning, so the one error stays the only
        // line.
        EXPECT_EQ(log.lines().size(), 1u);
        ASSERT_TRUE(l.setSelectedLocale(0));
        EXPECT_EQ(l.text("menu.play"), "Jogar");  // the other tables are whole
    }
    log.clear();
    // No table is written for fr, so this is the case of a file that is not there.
    install({"pt-BR", "fr"});
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind from position 0 tests for a beginning; the reason in the brackets is left out of the
    // comparison.
    EXPECT_EQ(log.lines()[0].text.rfind("string table strings/fr.json: cannot be read (", 0), 0u) << log.lines()[0].text;
}

TEST_F(LocalisationTest, TheTextComponentFollowsTheSelectedLocaleOnALabelOrAButton) {
    Localisation& l = install();
    loadSceneJson(world, nlohmann::json::parse(R"({"name": "t", "objects": [
      {"name": "Titulo", "components": [{"type": "TextLabel", "text": "x"}, {"type": "TranslatedText", "key": "menu.play"}]},
      {"name": "Jogar", "components": [{"type": "Button", "label": "x"}, {"type": "TranslatedText", "key": "menu.play"}]},
      {"name": "Nada", "components": [{"type": "TranslatedText", "key": "menu.play"}]}]})"),
                  "t.json");
    frames(1);
    // Both helpers find the object again at every call, so they read the text as it is at that
    // moment.
    auto label = [&] { return world.findByPath("Titulo")->getComponent<TextLabel>()->text; };
    auto caption = [&] { return world.findByPath("Jogar")->getComponent<Button>()->label; };
    EXPECT_EQ(label(), "Jogar");
    EXPECT_EQ(caption(), "Jogar");
    // The object without a label or button gets one warning, and the other two still show their
    // texts.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"no TextLabel or Button on the object to show the text on [Nada: TranslatedText]"}));
    l.setSelectedLocale(1);
    frames(1);
    EXPECT_EQ(label(), "Play");
    EXPECT_EQ(caption(), "Play");
    // A new key shows on the next frame too.
    world.findByPath("Titulo")->getComponent<TranslatedText>()->key = "menu.quit";
    // Back to pt-BR, because the English table has no menu.quit and would show the key.
    l.setSelectedLocale(0);
    frames(1);
    EXPECT_EQ(label(), "Sair");
}
