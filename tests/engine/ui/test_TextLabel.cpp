/*
 * Loads a small canvas from scene JSON and checks what reaches the components: an alignment given
 * by name, anchors, a button that refuses clicks, and a rectangle resolved against the canvas. The
 * alignment field is then printed back as text, the reverse of the load. Last, the same JSON
 * document is altered and loaded again to see the error, so the good load has to come before that
 * change.
 */
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRect.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {
using TextLabelTest = test::TestWorld;
}

// The interface elements as an author writes them in a scene file.
TEST_F(TextLabelTest, InterfaceElementsLoadFromASceneWithTheirAlignmentByName) {
    auto scene = nlohmann::json::parse(R"({"name": "ui", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 2}],
       "children": [
         {"name": "Saldo", "components": [
            {"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [300, 60]},
            {"type": "Panel", "color": "#00000080"},
            {"type": "TextLabel", "text": "$ 0", "fontSize": 40, "color": [1, 0.8, 0], "alignment": "left"}]},
         {"name": "Buy", "components": [
            {"type": "Image", "sprite": "ui/botao.png"},
            {"type": "Button", "label": "Comprar", "interactable": false}]}]}]})");
    loadSceneJson(world, scene, "ui.json");
    auto* label = world.findByPath("Canvas/Saldo")->getComponent<TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alignment, TextAlignment::Left);
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_EQ(world.findByPath("Canvas")->getComponent<Canvas>()->sortOrder, 2);
    // Anchor and pivot are both the top-left corner and y grows upwards, so the lower edge is 720
    // - 60 = 660 in the 1280 x 720 canvas.
    EXPECT_EQ(ui::rectOf(*world.findByPath("Canvas/Saldo")), (ScreenRect{{0, 660}, {300, 60}}));
    auto* button = world.findByPath("Canvas/Buy")->getComponent<Button>();
    EXPECT_EQ(button->label, "Comprar");
    EXPECT_FALSE(button->click());

    std::string out;
    EXPECT_TRUE(printField(*label, "alignment", out));
    EXPECT_EQ(out, "left");

    scene["objects"][0]["children"][0]["components"][2]["alignment"] = "middle";
    // A second world keeps the failing load apart from the objects already loaded; component 2 of
    // the first child is the TextLabel.
    World scratch;
    try {
        loadSceneJson(scratch, scene, "ui.json");
        ADD_FAILURE() << "an unknown alignment loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("alignment"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"left\", \"center\" or \"right\""), std::string::npos) << e.what();
    }
}
