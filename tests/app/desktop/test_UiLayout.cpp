#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/desktop/AdvertsDraw.h"
#include "app/desktop/UiLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/TextLabel.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "game/moto/MotoStatus.h"
#include "support/TestWorld.h"

namespace zav::desktop {

namespace {
class UiLayoutTest : public test::TestWorld {
protected:
    UiLayoutTest() {
        canvasObject = &world.createObject("Canvas");
        canvasObject->addComponent<Canvas>().referenceResolution = {1920, 1080};
    }
    // An element anchored at the canvas's bottom-left corner, in reference pixels.
    SceneObject& element(const char* name, SceneObject* parent, Vec2 at, Vec2 size) {
        SceneObject& o = world.createObject(name, parent ? parent : canvasObject);
        auto& r = o.addComponent<UIRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.pivot = {0, 0};
        r.anchoredPosition = at;
        r.sizeDelta = size;
        return o;
    }
    const UiElement* find(const char* name) const {
        for (const UiElement& e : layout.elements())
            if (e.object->name == name) return &e;
        return nullptr;
    }
    SceneObject* canvasObject;
    UiLayout layout;
};
}  // namespace

TEST_F(UiLayoutTest, ReferenceResolutionScalesWithTheWindowAndAnchorsFollowItsEdges) {
    EXPECT_FLOAT_EQ(UiLayout::canvasScale({1920, 1080}, 1280, 720), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(UiLayout::canvasScale({1920, 1080}, 1920, 1080), 1.0f);
    EXPECT_FLOAT_EQ(UiLayout::canvasScale({0, 1080}, 1280, 720), 1.0f);  // no reference: no scaling

    element("Corner", nullptr, {30, 30}, {300, 150}).addComponent<Panel>();
    SceneObject& topRight = element("TopRight", nullptr, {-30, -30}, {300, 150});
    auto* r = topRight.getComponent<UIRect>();
    r->anchorMin = r->anchorMax = r->pivot = {1, 1};
    topRight.addComponent<Image>();

    layout.build(world, 1280, 720);
    const UiElement* c = find("Corner");
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->left, 20);
    EXPECT_FLOAT_EQ(c->bottom, 720 - 20);
    EXPECT_FLOAT_EQ(c->right - c->left, 200);
    // A wider window: the corner stays on the window's right edge.
    layout.build(world, 2560, 720);
    const UiElement* t = find("TopRight");
    ASSERT_TRUE(t);
    float s = UiLayout::canvasScale({1920, 1080}, 2560, 720);
    EXPECT_NEAR(t->right, 2560 - 30 * s, 1e-3);
    EXPECT_NEAR(t->top, 30 * s, 1e-3);
}

// What takes the pointer: the topmost element hit that catches it, passed up to the
// nearest button or pointer events.
TEST_F(UiLayoutTest, PointerGoesToTheTopmostCatcherAndUpToItsButton) {
    SceneObject& button = element("Buy", nullptr, {100, 100}, {400, 200});
    button.addComponent<Image>();
    button.addComponent<Button>();
    SceneObject& icon = element("Icon", &button, {10, 10}, {100, 100});
    icon.addComponent<Image>();                                        // over the button, passes it on
    element("Caption", &button, {0, 0}, {400, 200}).addComponent<TextLabel>().text = "Comprar";  // labels let it through
    element("Glass", nullptr, {0, 0}, {1920, 1080}).addComponent<Panel>().color = Color{0, 0, 0, 0};  // invisible
    SceneObject& pad = element("Pad", nullptr, {1200, 100}, {300, 300});
    pad.addComponent<PointerEvents>();
    SceneObject& cover = element("Cover", nullptr, {1300, 100}, {300, 300});
    cover.addComponent<Panel>();  // a later sibling: drawn over the pad, and blocks it

    layout.build(world, 1920, 1080);
    auto at = [](float x, float y) { return Vec2{x, 1080 - y}; };  // reference pixels, bottom-left origin

    UiHit h = layout.hit(at(150, 150));
    EXPECT_EQ(h.target, &button);
    EXPECT_TRUE(h.button);
    EXPECT_EQ(layout.hit(at(400, 250)).target, &button);
    h = layout.hit(at(1250, 200));
    EXPECT_EQ(h.target, &pad);
    EXPECT_TRUE(h.pointer);
    h = layout.hit(at(1400, 200));
    EXPECT_TRUE(h.overUI);
    EXPECT_EQ(h.target, nullptr);
    h = layout.hit(at(900, 900));
    EXPECT_FALSE(h.overUI);

    button.setActive(false);
    layout.build(world, 1920, 1080);
    EXPECT_FALSE(layout.hit(at(150, 150)).overUI);
}

TEST_F(UiLayoutTest, CanvasesDrawBySortOrder) {
    SceneObject& second = world.createObject("Second");
    second.addComponent<Canvas>().sortOrder = -1;
    element("OnSecond", &second, {0, 0}, {10, 10}).addComponent<Panel>();
    element("OnFirst", nullptr, {0, 0}, {10, 10}).addComponent<Panel>();
    layout.build(world, 1920, 1080);
    ASSERT_EQ(layout.elements().size(), 2u);
    EXPECT_EQ(layout.elements()[0].object->name, "OnSecond");
    EXPECT_EQ(layout.hit({5, 1075}).overUI, true);
}

}  // namespace zav::desktop

namespace zav::desktop {

// Every element of the bundled city's canvases (the riding HUD included, each canvas shown in
// turn with everything in it) lies fully inside the window, at the window shapes players use.
TEST(CityUiLayout, EveryHudElementStaysInsideCommonWindowShapes) {
    Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
    World world;
    loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", &project);
    std::vector<SceneObject*> canvases;
    for (const auto& o : world.objects())
        if (o->getComponent<Canvas>()) canvases.push_back(o.get());
    ASSERT_FALSE(canvases.empty());
    // The panels shown only at times (the restart panel, the refusal, the other control set) too.
    for (const auto& o : world.objects())
        if (!o->getComponent<Canvas>() && !o->activeSelf() && o->transform().parent()) {
            for (Transform* t = o->transform().parent(); t; t = t->parent())
                if (t->object().getComponent<Canvas>()) {
                    o->setActive(true);
                    break;
                }
        }
    struct Size { int w, h; };
    for (Size s : {Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080}}) {
        for (SceneObject* c : canvases) {
            for (SceneObject* other : canvases) other->setActive(other == c);
            UiLayout layout;
            layout.build(world, s.w, s.h);
            for (const UiElement& e : layout.elements()) {
                const float slack = 0.5f;
                EXPECT_TRUE(e.left >= -slack && e.top >= -slack && e.right <= s.w + slack && e.bottom <= s.h + slack)
                    << c->name << "/" << e.object->name << " at " << s.w << "x" << s.h << ": [" << e.left << ", "
                    << e.top << ", " << e.right << ", " << e.bottom << "]";
            }
        }
    }
}

}  // namespace zav::desktop

namespace zav::desktop {

namespace {
// What the player sees of the city's interface, laid out in a window: the pieces that draw
// something (a panel, an image, a button, a label with text), each taken whole with what is
// drawn inside it, and the advert banner's strip at the top. A piece drawn exactly over an
// earlier one (an advert's button over the locked item it unlocks) hides that one.
struct Piece {
    std::string name;
    float left, top, right, bottom;
};

bool draws(const UiElement& e) {
    if (e.label && !e.label->text.empty()) return true;
    if (e.panel && e.panel->color.a > 0) return true;
    return e.image || e.button;
}

std::vector<Piece> pieces(const World& world, int w, int h) {
    UiLayout layout;
    layout.build(world, w, h);
    std::vector<const SceneObject*> drawn;
    for (const UiElement& e : layout.elements())
        if (draws(e)) drawn.push_back(e.object);
    auto isDrawn = [&](const SceneObject* o) { return std::find(drawn.begin(), drawn.end(), o) != drawn.end(); };
    std::vector<Piece> out;
    for (const UiElement& e : layout.elements()) {
        if (!draws(e)) continue;
        bool inside = false;  // part of a drawn element above it
        for (const Transform* t = e.object->transform().parent(); t && !inside; t = t->parent()) inside = isDrawn(&t->object());
        if (inside) continue;
        std::erase_if(out, [&](const Piece& p) { return p.left == e.left && p.top == e.top && p.right == e.right && p.bottom == e.bottom; });
        out.push_back({e.object->path(), e.left, e.top, e.right, e.bottom});
    }
    BannerArea b = bannerArea(w, h);
    out.push_back({"(advert banner)", b.left, b.top, b.right, b.bottom});
    return out;
}

// At every window shape players use: inside the window, and no two pieces on each other.
void expectClearLayout(const World& world, const std::string& mode) {
    struct Size { int w, h; };
    for (Size s : {Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080}}) {
        std::vector<Piece> all = pieces(world, s.w, s.h);
        const std::string where = mode + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
        for (size_t i = 0; i < all.size(); ++i) {
            const Piece& a = all[i];
            EXPECT_TRUE(a.left >= -0.5f && a.top >= -0.5f && a.right <= s.w + 0.5f && a.bottom <= s.h + 0.5f)
                << a.name << " leaves the window, " << where;
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Piece& b = all[j];
                float dx = std::min(a.right, b.right) - std::max(a.left, b.left);
                float dy = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                EXPECT_FALSE(dx > 0.5f && dy > 0.5f) << a.name << " and " << b.name << " overlap, " << where << ": [" << a.left << ", "
                                                     << a.top << ", " << a.right << ", " << a.bottom << "] and [" << b.left << ", "
                                                     << b.top << ", " << b.right << ", " << b.bottom << "]";
            }
        }
    }
}

class CityHud : public ::testing::Test {
protected:
    CityHud() {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", &project);
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.0f / 60);
    }
    SceneObject& at(const char* path) {
        SceneObject* o = world.findByPath(path);
        if (!o) throw std::runtime_error(std::string("no object at ") + path);
        return *o;
    }
    void click(const char* path) {
        at(path).getComponent<Button>()->click();
        frames(2);
    }
    void expectClearLayout(const std::string& mode) { zav::desktop::expectClearLayout(world, mode); }
    // A panel the game shows at times, checked against what stands around it, then put away.
    void expectClearWhileShown(const char* path, const std::string& mode) {
        SceneObject& o = at(path);
        o.setActive(true);
        expectClearLayout(mode + " with " + path);
        o.setActive(false);
    }
    World world;
};
}  // namespace

// What is shown follows what the player does: on foot the selection, the shop, the wardrobe
// and the actions; on the bike the riding controls. In each mode, and with the messages that
// come and go, nothing lies on anything else and everything stays inside the window.
TEST_F(CityHud, NoTwoVisiblePiecesOverlapOnFootOrRiding) {
    expectClearLayout("on foot, choosing a rider");
    expectClearWhileShown("Canvas/SaldoInsuficiente", "on foot");
    expectClearWhileShown("CanvasMultidao/PainelPessoas", "on foot");
    click("Selecao/SelecionarPersonagem");
    expectClearLayout("on foot, choosing a bike");
    click("Selecao/SelecionarMoto");
    expectClearLayout("on foot");

    click("CanvasEntrarSair/EntrarSair");
    ASSERT_TRUE(at("CanvasMoto").activeSelf());
    EXPECT_FALSE(at("Canvas/Loja").activeSelf());
    world.input().setTouchScreen(true);  // the on-screen drive controls too
    frames(2);
    expectClearLayout("riding, with the arrows");
    click("CanvasMoto/Controles/BotaoAnalogico");
    expectClearLayout("riding, with the stick");
    expectClearWhileShown("CanvasMoto/TempoWheelie", "riding");
    for (const char* b : {"CanvasMoto/Manobras/Botao1", "CanvasMoto/Manobras/Botao2", "CanvasMoto/Manobras/Botao3"}) at(b).setActive(true);
    expectClearLayout("riding a wheelie, with the stunt buttons");
    click("CanvasMoto/Controles/BotaoSetas");
    expectClearLayout("riding a wheelie, with the arrows and the stunt buttons");

    // Thrown off: the restart panel, the drive controls put away.
    world.findFirst<MotoStatus>()->dislodged = true;
    frames(150);  // the panel comes two seconds later
    ASSERT_TRUE(at("CanvasReiniciar/PainelReiniciar").activeSelf());
    expectClearLayout("thrown off");
}

}  // namespace zav::desktop

namespace zav::desktop {

// The stunt buttons drive the stunt objects of the bike that was chosen (the second rider's
// second bike here), one at a time; the other bikes' stunt objects are never touched.
TEST_F(CityHud, TheStuntButtonsSwitchTheChosenBikesOwnStunts) {
    click("Selecao/ProximoPersonagem");
    click("Selecao/SelecionarPersonagem");
    click("Selecao/ProximaMoto");
    click("Selecao/SelecionarMoto");
    click("CanvasEntrarSair/EntrarSair");
    auto stunt = [&](const char* bike, int i) { return at((std::string(bike) + "/Manobra " + std::to_string(i)).c_str()).activeSelf(); };
    ASSERT_TRUE(at("CanvasMoto").activeInHierarchy());
    ASSERT_TRUE(at("Manobras").activeInHierarchy());
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(stunt("Moto2B", i)) << i;
    for (const char* b : {"CanvasMoto/Manobras/Botao1", "CanvasMoto/Manobras/Botao2", "CanvasMoto/Manobras/Botao3"}) at(b).setActive(true);
    // Pressed between two frames: off a wheelie the bike's next physics step ends every stunt.
    auto press = [&](const char* b) { at(b).getComponent<Button>()->click(); };
    press("CanvasMoto/Manobras/Botao3");
    EXPECT_TRUE(stunt("Moto2B", 3));
    press("CanvasMoto/Manobras/Botao1");
    EXPECT_TRUE(stunt("Moto2B", 1));
    EXPECT_FALSE(stunt("Moto2B", 3));
    frames(2);
    EXPECT_FALSE(stunt("Moto2B", 1));
    EXPECT_TRUE(stunt("Selecao/Moto1A", 1));  // a bike left in the chooser keeps its own
}

}  // namespace zav::desktop

namespace zav::desktop {

// The menu (the main panel, then the options) and the driving scenes keep their pieces apart
// and clear of the advert banner, which stays up once the city has shown it.
TEST(SceneHud, TheMenuAndTheDrivingScenesKeepTheirPiecesApart) {
    struct Case {
        const char* scene;
        const char* click;  // a button pressed first, or none
    };
    for (Case c : {Case{"menu", nullptr}, Case{"menu", "Canvas/Painel/Opcoes"}, Case{"conducao", nullptr},
                   Case{"veiculos", nullptr}}) {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        World world;
        loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes" / (std::string(c.scene) + ".json"), &project);
        for (int i = 0; i < 3; ++i) world.step(1.0f / 60);
        std::string mode = c.scene;
        if (c.click) {
            SceneObject* b = world.findByPath(c.click);
            ASSERT_TRUE(b) << c.click;
            b->getComponent<Button>()->click();
            for (int i = 0; i < 2; ++i) world.step(1.0f / 60);
            mode += std::string(" after ") + c.click;
        }
        expectClearLayout(world, mode);
    }
}

}  // namespace zav::desktop
