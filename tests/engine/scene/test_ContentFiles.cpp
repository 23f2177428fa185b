/*
 * Checks the rule that a name written in content must stay inside the content folder, first on the
 * functions that hold the rule and then through two of their users, the project's scene list and
 * the animation graph library. A refused name raises an error that quotes it and states the rule,
 * and each user adds its own wording around that. Files go in a temporary folder.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/animation/AnimationGraph.h"
#include "engine/core/Codec.h"
#include "engine/scene/ContentFiles.h"
#include "engine/scene/Project.h"
#include "support/TempFolder.h"
#include "support/ProjectSettings.h"

using namespace zav;
using Json = nlohmann::json;

TEST(ContentFiles, ANameStaysInsideTheContentFolderOrIsRefused) {
    test::TempFolder folder;
    struct Case {
        std::string name;
        bool plain;
    };
    // The last but one name needs its length of 19: 11 characters of "audio/x.wav", the NUL and 7
    // more. Built as a plain C string it would end at the NUL and pass as an ordinary name.
    const Case cases[] = {
        {"audio/batida.wav", true},
        {"prefabs/riding.json", true},
        {"Rig 1/roupa_2-b.png", true},
        {"...", true},  // an ordinary file name, not a step up
        {"../../../../etc/passwd", false},
        {"scenes/../../x.json", false},
        {"/etc/passwd", false},
        {"./audio/x.wav", false},
        {"audio//x.wav", false},
        {"audio/", false},
        {"", false},
        {"C:\\x.wav", false},
        {"~/x.wav", false},
        {std::string("audio/x.wav\0../../y", 19), false},
        {"audio/ação.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content::plainName(c.name), c.plain);
        if (c.plain) {
            // Resolving just joins the name to the folder; the file need not exist, and none has
            // been written yet.
            EXPECT_EQ(content::resolve(folder.path(), c.name, "clip"), folder.path() / c.name);
        } else {
            try {
                content::resolve(folder.path(), c.name, "clip");
                ADD_FAILURE() << "accepted";
            } catch (const content::NameError& e) {
                // rfind from position 0 can match only at the very start, so a result of 0 means
                // the message begins with this text.
                EXPECT_EQ(std::string(e.what()).rfind("clip name \"", 0), 0u) << e.what();
                EXPECT_NE(std::string(e.what()).find("must be a relative name inside the content folder"), std::string::npos);
                EXPECT_EQ(std::string(e.what()).find('\0'), std::string::npos);  // a NUL is shown, not cut at
            }
        }
    }
    // Pictures may leave out ".png" and "textures/"; anything else must be named whole.
    std::filesystem::create_directories(folder / "textures");
    // The stream is a temporary, so the file is written and closed before the search below.
    std::ofstream(folder / "textures/rua.png") << "png";
    EXPECT_EQ(content::find(folder.path(), "rua", "texture", content::Kind::Picture), folder / "textures/rua.png");
    // Without the picture kind no folder or ending is filled in. A plain name with no file gives
    // an empty path, not an error; NameError is for names that break the rule.
    EXPECT_EQ(content::find(folder.path(), "rua", "clip"), std::filesystem::path());
    EXPECT_THROW(content::find(folder.path(), "../textures/rua.png", "texture", content::Kind::Picture), content::NameError);
}

TEST(ContentFiles, EveryKindOfNameFollowsTheOneRule) {
    test::TempFolder folder;
    // A project's scene file.
    Json p = {{"scenes", {{{"name", "x"}, {"file", "../../../../etc/passwd"}}}},
              {"settings", test::projectSettings()}};
    try {
        Project::fromJson(p, folder.path(), "project.json");
        ADD_FAILURE() << "accepted";
    } catch (const ProjectError& e) {
        EXPECT_EQ(std::string(e.what()), "project.json: scenes/0/file: scene file name \"../../../../etc/passwd\" " + std::string(content::rule()));
    }
    p["scenes"][0]["file"] = "/etc/passwd";
    EXPECT_THROW(Project::fromJson(p, folder.path(), "project.json"), ProjectError);
    p["scenes"][0]["file"] = "scenes/city.json";
    EXPECT_EQ(Project::fromJson(p, folder.path(), "project.json").scenes[0].file, folder / "scenes/city.json");

    // An animation graph's name.
    auto before = AnimationGraphLibrary::folder();
    // The folder is shared by all users of the library in this process, so the earlier one is put
    // back at the end.
    AnimationGraphLibrary::setFolder(folder / "animation");
    try {
        AnimationGraphLibrary::load("../rider");
        ADD_FAILURE() << "accepted";
    } catch (const FieldError& e) {
        EXPECT_EQ(std::string(e.what()), "animation graph name \"../rider\" " + std::string(content::rule()));
    }
    AnimationGraphLibrary::setFolder(before);
    // Templates, clips, textures and sprites: see the loader's and `zav check`'s tests.
}
