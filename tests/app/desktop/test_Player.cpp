// The desktop player end to end, offscreen: the city's picture, real mouse events on
// its buttons, the record and replay round trip, and content that is not there.
#include <SDL.h>
#include <stb_image.h>

#include <fstream>
#include <set>
#include <sstream>

#include "DesktopFixture.h"
#include "app/cli/Runner.h"
#include "app/desktop/Player.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"

namespace zav::test {

namespace {

Project bundled() { return Project::load(sourceDir() / "content/project.json"); }

std::string field(World& world, const char* path, const char* type, const char* name) {
    SceneObject* o = world.findByPath(path);
    if (!o || !o->getComponent(type)) return "?";
    std::string out;
    printField(*o->getComponent(type), name, out);
    return out;
}

// Pushes a left click at the centre of the element at `path`, as SDL would deliver it.
void pushClick(desktop::App& app, const char* path) {
    for (const desktop::UiElement& e : app.layout().elements()) {
        if (e.object->path() != path) continue;
        int x = static_cast<int>((e.left + e.right) / 2), y = static_cast<int>((e.top + e.bottom) / 2);
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.windowID = SDL_GetWindowID(app.window().sdl());
        SDL_PushEvent(&ev);
        ev = {};
        ev.type = SDL_MOUSEBUTTONDOWN;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = SDL_PRESSED;
        ev.button.x = x;
        ev.button.y = y;
        ev.button.windowID = SDL_GetWindowID(app.window().sdl());
        SDL_PushEvent(&ev);
        ev.type = SDL_MOUSEBUTTONUP;
        ev.button.state = SDL_RELEASED;
        SDL_PushEvent(&ev);
        return;
    }
    ADD_FAILURE() << "no element at " << path;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(DesktopTest, CityScreenshotShowsTheSceneAndItsCanvas) {
    Project project = bundled();
    desktop::PlayerRun run;
    run.project = &project;
    run.scene = project.scenes[0].file;
    run.frames = 120;
    run.width = 640;
    run.height = 360;
    run.audio = false;
    run.pace = false;
    run.dataDir = data.path();
    run.screenshot = data.path() / "shots/city.png";
    std::vector<std::string> out;
    ASSERT_EQ(desktop::play(run, [&](std::string_view l) { out.emplace_back(l); }), 0) << (out.empty() ? "" : out.back());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("summary: frames=120 ", 0), 0u) << out.back();

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(run.screenshot->c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px) << "no picture at " << *run.screenshot;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    std::set<std::array<int, 3>> colours;
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7) colours.insert(at(x, y));
    EXPECT_GT(colours.size(), 20u) << "one flat colour";
    // The wallet's label, gold, in the top-left panel.
    bool gold = false;
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 130; ++x) {
            auto c = at(x, y);
            gold = gold || (c[0] > 180 && c[1] > 140 && c[2] < 110);
        }
    EXPECT_TRUE(gold) << "the balance label is drawn";

    // Where the city has a camera: the sky at the top, the ground below the horizon.
    World probe;
    Scenes::install(probe, project).loadFile(project.scenes[0].file);
    if (Camera::findCurrent(probe)) {
        auto sky = at(w / 2, 2);
        EXPECT_GT(sky[2], sky[0]) << "blue sky at the top";
        auto ground = at(w / 2, h - 60);
        EXPECT_NE(ground, sky);
    } else {
        std::printf("note: the city has no camera yet: only its canvas is checked\n");
    }
    stbi_image_free(px);
}

// Real SDL mouse events on the city's "+100" button run its operation.
TEST_F(DesktopTest, MouseEventsOnACityButtonRunItsOperation) {
    Project project = bundled();
    open(1280, 720, &project);
    app->loadScene(project.scenes[0].file);
    app->frame();
    std::string before = field(app->world(), "ManagerCoin", "ManagerCoin", "carteira");
    pushClick(*app, "Canvas/Acoes/Adicionar100");
    app->frame();
    app->frame();
    EXPECT_EQ(std::stoi(field(app->world(), "ManagerCoin", "ManagerCoin", "carteira")), std::stoi(before) + 100);
    // Pressed and released off the button: nothing.
    pushClick(*app, "Canvas/HUD");
    app->frame();
    EXPECT_EQ(std::stoi(field(app->world(), "ManagerCoin", "ManagerCoin", "carteira")), std::stoi(before) + 100);
}

// A session driven by a script and by window events, recorded, replays headless with
// the same log lines and prints in the same order.
TEST_F(DesktopTest, RecordingReplaysHeadlessLineForLine) {
    Project project = bundled();
    TempFolder liveData, replayData;
    std::filesystem::path script = data.path() / "drive.txt", record = data.path() / "rec.txt";
    std::ofstream(script) << "at 0.2 click Canvas/Acoes/Dancar\n"
                             "at 0.3 key down W\n"
                             "at 0.5 print ManagerCoin ManagerCoin.carteira\n"
                             "at 0.6 click Canvas/Loja/Jaqueta\n"
                             "at 0.7 key up W\n"
                             "at 0.8 print Canvas/SaldoInsuficiente active\n";
    desktop::PlayerRun run;
    run.project = &project;
    run.scene = project.scenes[0].file;
    run.script = script;
    run.record = record;
    run.frames = 75;
    run.audio = false;
    run.pace = false;
    run.width = 640;
    run.height = 360;
    run.dataDir = liveData.path();
    run.beforeEachFrame = [](desktop::App& app, int64_t frame) {
        if (frame == 20) pushClick(app, "Canvas/Acoes/Adicionar100");
        if (frame == 40) pushClick(app, "Canvas/Acoes/SaltoMortal");
        if (frame == 50) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_d;
            e.key.keysym.scancode = SDL_SCANCODE_D;
            SDL_PushEvent(&e);
            e.key.keysym.sym = SDLK_RIGHT;  // steering is the arrows' (D uncouples)
            e.key.keysym.scancode = SDL_SCANCODE_RIGHT;
            SDL_PushEvent(&e);
        }
    };
    std::vector<std::string> live;
    ASSERT_EQ(desktop::play(run, [&](std::string_view l) { live.emplace_back(l); }), 0);
    ASSERT_FALSE(live.empty());
    live.pop_back();  // the summary

    std::string recorded = readFile(record);
    EXPECT_NE(recorded.find("click Canvas/Acoes/Adicionar100"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("key down D"), std::string::npos);
    EXPECT_NE(recorded.find("axis Horizontal 0.05"), std::string::npos);
    EXPECT_NE(recorded.find("frame 75 quit"), std::string::npos);

    cli::RunOptions o;
    o.scene = project.scenes[0].file;
    o.script = record;
    o.frames = 1000;  // the recording's quit ends it
    o.dataDir = replayData.path();
    std::vector<std::string> replay;
    ASSERT_EQ(cli::runScene(o, &project, [&](std::string_view l) { replay.emplace_back(l); }), 0);
    EXPECT_EQ(replay, live);
    bool coins = false;
    for (auto& l : live) coins = coins || l.find("ManagerCoin ManagerCoin.carteira = ") == 0;
    EXPECT_TRUE(coins);
}

TEST_F(DesktopTest, MissingTextureSpriteAndClipAreWarnedAndStoodIn) {
    open(320, 180);
    app->loadScene(fixture("missing.json"));
    for (int i = 0; i < 5; ++i) app->frame();
    auto notes = desktop::takeNotices();
    ASSERT_EQ(notes.size(), 3u) << ::testing::PrintToString(notes);
    auto mentions = [&](const char* object, const char* file) {
        for (auto& n : notes)
            if (n.rfind("warning: ", 0) == 0 && n.find(object) != std::string::npos && n.find(file) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("Poster", "textures/nao-existe.png"));
    EXPECT_TRUE(mentions("Canvas/Logo", "ui/nao-existe.png"));
    EXPECT_TRUE(mentions("Radio", "audio/nao-existe.ogg"));
    auto poster = pixel(160, 95);  // magenta, lit by its glow
    EXPECT_GT(poster[0], 150);
    EXPECT_LT(poster[1], poster[0] - 50);
    EXPECT_GT(poster[2], 150);
    auto logo = pixel(10, 10);
    EXPECT_EQ(logo, (std::array<int, 3>{255, 0, 255}));
}

}  // namespace zav::test
