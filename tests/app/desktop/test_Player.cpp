// The desktop player end to end, offscreen: the city's picture, real mouse events on
// its buttons, the record and replay round trip, and content that is not there.
#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "DesktopFixture.h"
#include "app/cli/Runner.h"
#include "app/desktop/AdvertsDraw.h"
#include "app/desktop/InputMapper.h"
#include "app/desktop/Player.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "game/economy/ManagerCoin.h"
#include "game/moto/EnterExit.h"
#include "game/moto/MotoStatus.h"
#include "platform/ads/AdsSdk.h"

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

// The frame length a recording gives frame `frame`: its last delta line at or before it.
std::string deltaAt(const std::string& recorded, int64_t frame) {
    std::istringstream lines(recorded);
    std::string line, value = "?";
    while (std::getline(lines, line)) {
        long long n = 0;
        char text[32] = {};
        if (std::sscanf(line.c_str(), "frame %lld delta %31s", &n, text) == 2 && n <= frame) value = text;
    }
    return value;
}

}  // namespace

TEST_F(DesktopTest, CityScreenshotShowsTheSceneAndItsCanvas) {
    Project project = bundled();
    desktop::PlayerRun run;
    run.project = &project;
    run.scene = project.scenes[0].file;
    run.frames = 120;
    run.windowWidth = 640;
    run.windowHeight = 360;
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
        auto sky = at(w / 2, 62);  // below the advert banner at the top
        EXPECT_GT(sky[2], sky[0]) << "blue sky at the top";
        auto ground = at(w / 2, h - 60);
        EXPECT_NE(ground, sky);
    } else {
        std::printf("note: the city has no camera yet: only its canvas is checked\n");
    }
    stbi_image_free(px);
}

// Real SDL mouse events on the city's dance button run its operation (a coin).
TEST_F(DesktopTest, MouseEventsOnACityButtonRunItsOperation) {
    Project project = bundled();
    open(1280, 720, &project);
    app->loadScene(project.scenes[0].file);
    app->frame();
    std::string before = field(app->world(), "ManagerCoin", "ManagerCoin", "carteira");
    pushClick(*app, "Canvas/Acoes/Dancar");
    app->frame();
    app->frame();
    EXPECT_EQ(std::stoi(field(app->world(), "ManagerCoin", "ManagerCoin", "carteira")), std::stoi(before) + 1);
    // Pressed and released off the button: nothing.
    pushClick(*app, "Canvas/HUD");
    app->frame();
    EXPECT_EQ(std::stoi(field(app->world(), "ManagerCoin", "ManagerCoin", "carteira")), std::stoi(before) + 1);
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
    run.windowWidth = 640;
    run.windowHeight = 360;
    run.dataDir = liveData.path();
    run.beforeEachFrame = [](desktop::App& app, int64_t frame) {
        // Frames of at least 12 ms, so that the script's last line (at 0.8 s) comes within the
        // 75 frames however fast the machine draws.
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        // A stall: the next frame is a tenth of a second long, not the stall's length.
        if (frame == 10) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (frame == 20) pushClick(app, "Canvas/Clima/Chuva");
        if (frame == 40) pushClick(app, "Canvas/Loja/Capacete");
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
    std::string liveSummary = live.back();
    live.pop_back();

    std::string recorded = readFile(record);
    EXPECT_NE(recorded.find("click Canvas/Clima/Chuva"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("click Canvas/Loja/Capacete"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("key down D"), std::string::npos);
    EXPECT_NE(recorded.find("axis Horizontal "), std::string::npos);
    // A delta line is written where the length changes: a loaded machine may have made the
    // frame before the stall a tenth of a second long already.
    EXPECT_EQ(deltaAt(recorded, 1), "0.016666668");
    EXPECT_EQ(deltaAt(recorded, 11), "0.1");
    EXPECT_NE(recorded.find("frame 75 quit"), std::string::npos);

    int code = -1;
    std::vector<std::string> replay = replayHeadless(project, record, replayData.path(), code, true);
    ASSERT_EQ(code, 0);
    ASSERT_FALSE(replay.empty());
    // The same frames of the same lengths: the same game time to the millisecond.
    EXPECT_EQ(liveSummary.substr(0, liveSummary.find(" fps=")), replay.back());
    replay.pop_back();
    EXPECT_EQ(replay, live);
    bool coins = false;
    for (auto& l : live) coins = coins || l.find("ManagerCoin ManagerCoin.carteira = ") == 0;
    EXPECT_TRUE(coins);
    EXPECT_NE(std::find(live.begin(), live.end(), "Canvas/SaldoInsuficiente active = true"), live.end()) << "the script's last line";
}

// An advert closed with a click on its close button is recorded as "advert close" and the
// replay closes it on the same frame, with the same lines.
TEST_F(DesktopTest, AnAdvertClosedByAClickReplaysHeadless) {
    Project project = bundled();
    TempFolder liveData, replayData;
    std::filesystem::path script = data.path() / "advert.txt", record = data.path() / "rec.txt";
    std::ofstream(script) << "at 3 call Anuncios Interstitial.ShowInterstitialAd\n";
    desktop::PlayerRun run;
    run.project = &project;
    run.scene = project.scenes[0].file;
    run.script = script;
    run.record = record;
    run.frames = 260;
    run.dt = 1.0 / 60;
    run.audio = false;
    run.pace = false;
    run.windowWidth = 640;
    run.windowHeight = 360;
    run.dataDir = liveData.path();
    bool shown = false, closed = false;
    run.beforeEachFrame = [&](desktop::App& app, int64_t frame) {
        auto* sdk = app.world().service<ads::AdsSdk>();
        if (frame == 220) shown = sdk && sdk->showing();
        if (frame == 230) closed = sdk && !sdk->showing();
        if (frame != 221) return;
        desktop::BannerArea c = desktop::closeButtonArea(640, 360);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>((c.left + c.right) / 2);
        e.button.y = static_cast<int>((c.top + c.bottom) / 2);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
    };
    std::vector<std::string> live;
    ASSERT_EQ(desktop::play(run, [&](std::string_view l) { live.emplace_back(l); }), 0);
    EXPECT_TRUE(shown) << "the interstitial is on the screen";
    EXPECT_TRUE(closed) << "the click closed it";
    live.pop_back();
    EXPECT_NE(readFile(record).find("frame 221 advert close\n"), std::string::npos) << readFile(record);

    int code = -1;
    std::vector<std::string> replay = replayHeadless(project, record, replayData.path(), code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(replay, live);
}

// Frames last their real time: a run of one second drawn at 20 frames a second or
// slower takes about 20 frames, not 60, and ends with the real frames per second.
TEST_F(DesktopTest, ASecondOfSlowFramesIsASecondOfGameTime) {
    Project project = bundled();
    desktop::PlayerRun run;
    run.project = &project;
    run.scene = project.scenes[0].file;
    run.seconds = 1;
    run.audio = false;
    run.pace = false;
    run.windowWidth = 320;
    run.windowHeight = 180;
    run.dataDir = data.path();
    run.beforeEachFrame = [](desktop::App&, int64_t) { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    std::vector<std::string> out;
    ASSERT_EQ(desktop::play(run, [&](std::string_view l) { out.emplace_back(l); }), 0);
    ASSERT_FALSE(out.empty());
    int frames = 0;
    double time = 0, fps = 0;
    ASSERT_EQ(std::sscanf(out.back().c_str(), "summary: frames=%d time=%lf", &frames, &time), 2) << out.back();
    ASSERT_NE(out.back().find(" fps="), std::string::npos) << out.back();
    std::sscanf(out.back().c_str() + out.back().find(" fps="), " fps=%lf", &fps);
    EXPECT_LE(frames, 21);  // every frame but the first is at least 50 ms
    EXPECT_GE(frames, 2);
    EXPECT_GE(time, 1.0);
    EXPECT_LT(time, 1.1);
    EXPECT_GT(fps, 0);
    EXPECT_LE(fps, 21);
}

namespace {
// Says when the run ends, and keeps a preference.
struct DesktopEndProbe : Component {
    void onQuit() override { log::info("onQuit"); }
    void Remember(int n) { Preferences::setInt("Lembrado", n); }
};
ZAV_COMPONENT(DesktopEndProbe) { t.op("Remember", &DesktopEndProbe::Remember); }

desktop::PlayerRun smallRun(const TempFolder& data, const std::string& script) {
    std::ofstream(data.path() / "end.json") << R"({"objects": [{"name": "End", "components": [{"type": "DesktopEndProbe"}]}]})";
    std::ofstream(data.path() / "script.txt") << script;
    desktop::PlayerRun run;
    run.scene = data.path() / "end.json";
    run.script = data.path() / "script.txt";
    run.audio = false;
    run.pace = false;
    run.windowWidth = 320;
    run.windowHeight = 180;
    run.dataDir = data.path();
    return run;
}
}  // namespace

// A script's screenshot line saves the drawn frame where it says; its F12 saves one into
// the data folder and its F3 shows the overlay, as the keys do. Neither is recorded: a replay draws nothing.
TEST_F(DesktopTest, ScriptScreenshotsAndF12SaveTheDrawnFrame) {
    desktop::PlayerRun run = smallRun(data, "frame 2 key down F3\nframe 3 screenshot \"shots/frame three.png\"\nframe 4 key down F12\nframe 5 key up F12\n");
    run.frames = 6;
    bool overlayBefore = true, overlayAfter = false;
    run.beforeEachFrame = [&](desktop::App& app, int64_t frame) {
        if (frame == 2) overlayBefore = app.overlayShown();
        if (frame == 3) overlayAfter = app.overlayShown();
    };
    run.record = data.path() / "rec.txt";
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(data.path());  // the screenshot's name is from the working directory
    std::vector<std::string> out;
    int code = desktop::play(run, [&](std::string_view l) { out.emplace_back(l); });
    std::filesystem::current_path(cwd);
    ASSERT_EQ(code, 0) << out.back();
    EXPECT_FALSE(overlayBefore);
    EXPECT_TRUE(overlayAfter) << "a script's F3 shows the overlay";
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info((data.path() / "shots/frame three.png").c_str(), &w, &h, &n));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    int keyShots = 0;
    for (auto& e : std::filesystem::directory_iterator(data.path() / "screenshots")) keyShots += e.path().extension() == ".png";
    EXPECT_EQ(keyShots, 1);
    std::string recorded = readFile(data.path() / "rec.txt");
    EXPECT_EQ(recorded.find("screenshot"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("frame 4 key down F12"), std::string::npos) << recorded;

    // A picture that cannot be written ends the run with the script's line.
    desktop::PlayerRun bad = smallRun(data, "frame 2 screenshot /proc/no/such/folder/x.png\n");
    bad.frames = 4;
    out.clear();
    EXPECT_EQ(desktop::play(bad, [&](std::string_view l) { out.emplace_back(l); }), 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "error: " + (data.path() / "script.txt").string() + ":1: cannot write the screenshot \"/proc/no/such/folder/x.png\"");
}

// Closing the window is an orderly end: onQuit once, the preferences written, and the
// recording ends on that frame.
TEST_F(DesktopTest, ClosingTheWindowRaisesOnQuitAndWritesThePreferences) {
    for (bool byLength : {false, true}) {
        SCOPED_TRACE(byLength ? "the run's length" : "the window closed");
        std::filesystem::remove(data.path() / "preferences.json");
        desktop::PlayerRun run = smallRun(data, "frame 2 call End DesktopEndProbe.Remember 9\n");
        run.record = data.path() / "rec.txt";
        if (byLength) run.frames = 4;
        else run.beforeEachFrame = [](desktop::App&, int64_t frame) {
            if (frame != 4) return;
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        };
        std::vector<std::string> out;
        ASSERT_EQ(desktop::play(run, [&](std::string_view l) { out.emplace_back(l); }), 0);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[out.size() - 2], "info: onQuit");
        EXPECT_EQ(std::count(out.begin(), out.end(), "info: onQuit"), 1);
        EXPECT_EQ(out.back().rfind("summary: frames=4 ", 0), 0u) << out.back();
        Preferences::reload();
        EXPECT_EQ(Preferences::getInt("Lembrado"), 9);
        EXPECT_NE(readFile(data.path() / "rec.txt").find("frame 4 quit\n"), std::string::npos);
    }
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

// Drawn in real windows of the shapes players use, the city's interface as the player lays it
// out lies fully inside the window, and the wallet's gold figure is drawn in its top-left panel.
TEST_F(DesktopTest, CityInterfaceStaysInsideEveryWindowShape) {
    Project project = bundled();
    struct Size { int w, h; };
    for (Size s : {Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080}}) {
        app.reset();  // one window at a time
        open(s.w, s.h, &project);
        app->loadScene(project.scenes[0].file);
        for (int i = 0; i < 3; ++i) app->frame();
        ASSERT_EQ(app->picture().size(), static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4);
        ASSERT_FALSE(app->layout().elements().empty());
        for (const desktop::UiElement& e : app->layout().elements())
            EXPECT_TRUE(e.left >= -0.5f && e.top >= -0.5f && e.right <= s.w + 0.5f && e.bottom <= s.h + 0.5f)
                << e.object->name << " at " << s.w << "x" << s.h;
        bool gold = false;
        for (int y = 0; y < s.h / 6 && !gold; ++y)
            for (int x = 0; x < s.w / 5 && !gold; ++x) {
                auto c = pixel(x, y);
                gold = c[0] > 180 && c[1] > 140 && c[2] < 110;
            }
        EXPECT_TRUE(gold) << "the wallet's figure at " << s.w << "x" << s.h;
    }
}

namespace {
// A game controller plugged in, as SDL's virtual joystick: its buttons and axes reach the
// player through SDL's own events and state, as a real pad's do.
class Pad {
public:
    Pad() {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~Pad() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    bool ok() const { return joystick_ != nullptr; }
    bool isController() const { return SDL_IsGameController(index_); }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};
}  // namespace

// With a controller alone (no mouse, no keyboard) a player chooses a rider and a bike, boards,
// rides, is put back after a crash with Y, starts again from the restart panel's button and
// buys in the shop: the d-pad moves the focus, A presses, B lets the focus go, the right
// trigger is the throttle.
TEST_F(DesktopTest, AControllerAlonePlaysTheCity) {
    Project project = bundled();
    // The offscreen window never has the focus, and SDL keeps a pad's events from a game in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    open(1280, 720, &project);
    Pad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    ASSERT_TRUE(pad.isController());
    app->loadScene(project.scenes[0].file);
    World& world = app->world();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) app->frame();
    };
    frames(3);
    world.findFirst<ManagerCoin>()->AdicionarZavAzer(100);  // coins of earlier visits
    auto tap = [&](SDL_GameControllerButton b) {
        pad.button(b, true);
        frames(1);
        pad.button(b, false);
        frames(1);
    };
    auto focused = [&] {
        SceneObject* f = app->input().focused(app->layout());
        return f ? f->path() : std::string("none");
    };
    // The shortest way of d-pad presses to the button (found on a mapper of our own over the
    // same layout), pressed on the pad, then A.
    const SDL_GameControllerButton ways[] = {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                             SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP};
    auto focusAfter = [&](const std::vector<SDL_GameControllerButton>& presses) {
        desktop::InputMapper probe;
        for (SDL_GameControllerButton b : presses) {
            SDL_Event e{};
            e.type = SDL_CONTROLLERBUTTONDOWN;
            e.cbutton.button = static_cast<Uint8>(b);
            probe.handle(e, app->layout(), 1, 1280, 720);
        }
        SceneObject* f = probe.focused(app->layout());
        return f ? f->path() : std::string("none");
    };
    auto press = [&](const std::string& path) {
        if (focused() != "none") tap(SDL_CONTROLLER_BUTTON_B);  // lets the focus go
        std::vector<std::vector<SDL_GameControllerButton>> queue{{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
        std::set<std::string> seen{focusAfter(queue[0])};
        std::vector<SDL_GameControllerButton> way;
        for (size_t i = 0; i < queue.size() && way.empty(); ++i) {
            if (focusAfter(queue[i]) == path) way = queue[i];
            for (SDL_GameControllerButton b : ways) {
                auto next = queue[i];
                next.push_back(b);
                if (seen.insert(focusAfter(next)).second) queue.push_back(next);
            }
        }
        ASSERT_FALSE(way.empty()) << "no way of d-pad presses to " << path;
        for (SDL_GameControllerButton b : way) tap(b);
        ASSERT_EQ(focused(), path);
        tap(SDL_CONTROLLER_BUTTON_A);
    };
    EnterExit& boarding = *world.findFirst<EnterExit>();

    press("Selecao/SelecionarPersonagem");
    press("Selecao/SelecionarMoto");
    ASSERT_FALSE(world.findByPath("Selecao")->activeSelf()) << "the selection screen is done";
    frames(70);
    press("CanvasEntrarSair/EntrarSair");
    ASSERT_TRUE(boarding.isOnBike);
    SceneObject& bike = *boarding.currentBike;
    MotoStatus& status = *bike.getComponent<MotoStatus>();

    tap(SDL_CONTROLLER_BUTTON_B);  // back to the game: the pad drives
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);  // a virtual trigger rests half way until set
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    const Vec3 start = bike.transform().position();
    frames(240);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    EXPECT_GT(distance(bike.transform().position(), start), 30.0f) << "ridden on the throttle";
    // Thrown off (the crash itself is the physics' business): Y puts the rider back.
    status.dislodged = true;
    frames(5);
    tap(SDL_CONTROLLER_BUTTON_Y);
    frames(2);
    EXPECT_FALSE(status.dislodged) << "Y is R";
    frames(150);  // the first crash's panel timer runs out
    // Thrown off again: the restart panel comes, and its button, reached with the d-pad,
    // starts the city again, on foot at the selection.
    status.dislodged = true;
    for (int i = 0; i < 200 && !world.findByPath("CanvasReiniciar/PainelReiniciar")->activeSelf(); ++i) frames(1);
    ASSERT_TRUE(world.findByPath("CanvasReiniciar/PainelReiniciar")->activeSelf());
    press("CanvasReiniciar/PainelReiniciar/Reiniciar");
    frames(3);
    World& again = app->world();
    ASSERT_TRUE(again.findByPath("Selecao") && again.findByPath("Selecao")->activeSelf());
    EXPECT_FALSE(again.findFirst<EnterExit>()->isOnBike);
    EXPECT_EQ(again.time().timeScale, 1.0f);

    const int coins = again.findFirst<ManagerCoin>()->carteira;
    ASSERT_GE(coins, 100);
    press("Canvas/Loja/Capacete");
    frames(2);
    EXPECT_FALSE(again.findByPath("Canvas/Loja/Capacete")->activeSelf()) << "bought";
    EXPECT_EQ(again.findFirst<ManagerCoin>()->carteira, coins - 100);
}

}  // namespace zav::test
