/*
 * Checks the preference store against its file in the test's data folder, and the seeded random
 * generator. Calling reload stands for a restart: it drops what is in memory, so only what save
 * has written can be read again.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Preferences.h"
#include "support/TestWorld.h"

using namespace zav;

using PreferencesTest = test::TestWorld;

TEST_F(PreferencesTest, ValuesSurviveARestartWithTheirTypes) {
    // Zero is read back below with a default of 1, so a stored 0 cannot be mistaken for an absent
    // key.
    Preferences::setInt("BotaoGasto_Loja", 0);
    Preferences::setFloat("BestWheelieTime", 3.25f);
    Preferences::setString("nome", "Zé");
    Preferences::save();
    Preferences::reload();
    EXPECT_TRUE(Preferences::hasKey("BotaoGasto_Loja"));
    EXPECT_EQ(Preferences::getInt("BotaoGasto_Loja", 1), 0);
    EXPECT_EQ(Preferences::getFloat("BestWheelieTime"), 3.25f);
    EXPECT_EQ(Preferences::getString("nome"), "Zé");
    // Absent keys and keys of another type read the default.
    EXPECT_EQ(Preferences::getInt("QualityLevel", 7), 7);
    // The key exists but holds a float; it is not converted to 3.
    EXPECT_EQ(Preferences::getInt("BestWheelieTime", 9), 9);
    // Unsaved changes are lost on a restart.
    Preferences::setInt("LinkAberto", 1);
    Preferences::reload();
    EXPECT_FALSE(Preferences::hasKey("LinkAberto"));
}

TEST_F(PreferencesTest, CorruptFileGivesOneWarningAndEmptyStore) {
    // Three ways to be broken: not JSON at all, JSON that is not an object, and an entry whose
    // value does not fit its type.
    for (const char* content : {"{not json", "[1,2]", R"({"a": {"int": "x"}})"}) {
        {
            // The inner block closes the stream, so the content is on disk before the reload.
            std::ofstream(data.path() / "preferences.json") << content;
        }
        Preferences::reload();
        // Cleared after the reload, so the one warning counted below comes from the first read of
        // a key, and the second read adds none.
        log.clear();
        EXPECT_FALSE(Preferences::hasKey("a")) << content;
        EXPECT_EQ(Preferences::getInt("a", 5), 5);
        ASSERT_EQ(log.lines().size(), 1u) << content;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        // The next save replaces the broken file.
        Preferences::setInt("a", 2);
        Preferences::save();
        Preferences::reload();
        EXPECT_EQ(Preferences::getInt("a"), 2);
    }
}

TEST_F(PreferencesTest, DataFolderThatCannotBeCreatedIsAClearError) {
    // A plain file stands where a parent folder would be needed, so the folder cannot be created.
    std::ofstream(data.path() / "file") << "x";
    Application::setDataFolder(data.path() / "file" / "sub");
    try {
        Application::ensureDataFolder();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot create the data folder"), std::string::npos);
    }
    // Setting a value works in memory alone; the bad folder shows only on save.
    Preferences::setInt("x", 1);
    EXPECT_THROW(Preferences::save(), std::runtime_error);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        float x = a.range(-2.0f, 3.0f);
        EXPECT_EQ(x, b.range(-2.0f, 3.0f));
        EXPECT_GE(x, -2.0f);
        EXPECT_LE(x, 3.0f);
        int n = a.range(0, 5);
        // The result is not needed, but b must draw as often as a to stay in step with it.
        b.range(0, 5);
        EXPECT_GE(n, 0);
        // The integer range leaves out its upper end, while the float range above may reach it.
        EXPECT_LT(n, 5);
        float av = a.value();
        EXPECT_EQ(av, b.value());
        differs = differs || c.value() != av;
    }
    EXPECT_TRUE(differs);
}
