#include "app/desktop/Player.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cli/Script.h"
#include "app/desktop/App.h"
#include "app/desktop/Notices.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "game/economy/SaveSystem.h"

namespace zav::desktop {

int play(const PlayerRun& run, const std::function<void(std::string_view)>& out) {
    auto error = [&](const std::string& what) {
        out("error: " + what);
        return 1;
    };
    cli::Script script;
    if (run.script) {
        try {
            script = cli::readScript(*run.script);
        } catch (const cli::ScriptError& e) {
            return error(e.what());
        }
    }

    cli::beginRun(run.dataDir);
    cli::LogToOutput logging(out);

    AppOptions o;
    o.window.width = run.width;
    o.window.height = run.height;
    o.window.fullscreen = run.fullscreen;
    o.project = run.project;
    o.audio = run.audio;
    o.pace = run.pace;
    o.seed = run.seed;
    std::unique_ptr<App> app;
    try {
        app = std::make_unique<App>(o);
    } catch (const WindowError& e) {
        return error(e.what());
    } catch (const std::exception& e) {
        return error(std::string("cannot start the desktop player: ") + e.what());
    }

    std::unique_ptr<Recorder> recorder;
    if (run.record) {
        try {
            recorder = std::make_unique<Recorder>(run.record->string());
        } catch (const std::exception& e) {
            return error(e.what());
        }
        app->commands().onRun = [&](int64_t frame, const cli::ScriptCommand& c) { recorder->add(frame, c); };
    }
    cli::ScriptFeed feed(script, app->commands());
    app->beforeCommands = [&] { feed.step(app->world()); };
    app->printLine = [&](const std::string& line) { out(line); };
    if (run.screenshot) app->saveAtEnd(*run.screenshot);

    int code = 0;
    int64_t done = 0;
    try {
        app->loadScene(run.scene);
        while (!run.frames || done < *run.frames) {
            if (run.frames && done + 1 == *run.frames) app->lastFrameComing();
            ++done;
            if (run.beforeEachFrame) run.beforeEachFrame(*app, done);
            if (!app->frame()) break;
        }
    } catch (const CommandError& e) {
        code = error(e.what());
    } catch (const SceneError& e) {
        code = error(e.what());
    }
    if (recorder) {
        // The session's end, so that a replay stops on the same frame.
        if (code == 0 && !app->commands().quitRequested()) {
            cli::ScriptCommand quit;
            quit.kind = cli::CommandKind::Quit;
            recorder->add(app->world().time().frameCount, quit);
        }
        recorder->flush();
    }
    if (run.screenshot && !app->screenshotSaved() && code == 0) code = error("no picture was saved to \"" + run.screenshot->string() + "\"");
    if (code == 0) {
        std::string summary = cli::summaryLine(app->world(), app->world().time().frameCount);
        app.reset();
        out(summary);
    }
    return code;
}

int playOnDesktop(const cli::PlayOptions& options) {
    PlayerRun r;
    r.project = options.project;
    r.scene = options.scene;
    r.script = options.script;
    r.screenshot = options.screenshot;
    r.dataDir = options.dataDir;
    r.seed = options.seed;
    // A player in a real window plays until closing it, unless a length is asked for;
    // offscreen nobody can close it, and a screenshot waits for the run's end.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool offscreen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (options.frames) r.frames = *options.frames;
    else if (offscreen || options.secondsGiven || options.screenshot)
        r.frames = static_cast<int64_t>(std::ceil(options.seconds * 60.0 - 1e-6));
    if (options.record) r.record = *options.record;
    r.fullscreen = options.fullscreen;
    r.width = options.windowWidth;
    r.height = options.windowHeight;
    return play(r, [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
}

}  // namespace zav::desktop
