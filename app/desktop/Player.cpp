/*
 * Runs one session of the game, in a window or offscreen, and returns its exit code. play checks
 * the options, reads the script, builds the App and hangs its callbacks on it, then steps frames
 * until the run length is reached or App::frame returns false. Setup failures return before the
 * first frame. A caught failure in the loop sets the code and still passes through the recorder's
 * closing steps. playOnDesktop is the same run with its lines sent to standard output.
 */
#include "app/desktop/Player.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/cli/Script.h"
#include "app/desktop/App.h"
#include "app/desktop/Notices.h"
#include "app/desktop/PickerWindow.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "game/economy/SaveSystem.h"

namespace zav::desktop {

int play(const PlayerRun& run, const std::function<void(std::string_view)>& out) {
    // Returning 1 lets a caller report and leave in one statement, or keep the code and carry on
    // to the closing steps.
    auto error = [&](const std::string& what) {
        out("error: " + what);
        return 1;
    };
    if (std::string wrong = cli::checkOptions(run); !wrong.empty()) return error(wrong);
    cli::Script script;
    if (run.script) {
        try {
            script = cli::readScript(*run.script);
        } catch (const cli::ScriptError& e) {
            return error(e.what());
        }
    }
    cli::DeltaSchedule deltas(script);

    cli::beginRun(run.dataDir);
    cli::LogToOutput logging(out);
    // Goes before the App is built, so that the stored settings are in place when it starts.
    cli::applyStoredSettings();

    AppOptions o;
    o.window.width = run.windowWidth;
    o.window.height = run.windowHeight;
    o.window.fullscreen = run.fullscreen;
    o.project = run.project;
    o.audio = run.audio;
    o.pace = run.pace;
    o.seed = run.seed;
    o.fixedDelta = static_cast<float>(run.fixedDt);
    std::unique_ptr<App> app;
    try {
        app = std::make_unique<App>(o);
    } catch (const WindowError& e) {
        return error(e.what());
    } catch (const std::exception& e) {
        return error(std::string("cannot start the desktop player: ") + e.what());
    }

    // The recording: each frame's delta where it changes, then the frame's commands.
    std::unique_ptr<Recorder> recorder;
    // Starts at 0, so the first non-zero delta is written. Deltas of 0.016, 0.016 and 0.02 give
    // two records, at the first and the third frame.
    float recordedDelta = 0;
    if (run.record) {
        try {
            recorder = std::make_unique<Recorder>(run.record->string());
        } catch (const std::exception& e) {
            return error(e.what());
        }
        app->commands().onRun = [&](int64_t frame, const cli::ScriptCommand& c) { recorder->add(frame, c); };
        // A person answering in the file list: the replay's request waits for that answer
        // (the wait goes ahead of what opened the list) and gets it in the same frame.
        app->picker().onShown = [&] {
            cli::ScriptCommand wait;
            wait.kind = cli::CommandKind::Pick;
            wait.wait = true;
            recorder->addFirst(app->commandFrame(), wait);
        };
        app->picker().onAnswered = [&](const picker::Answer& answer) {
            cli::ScriptCommand pick;
            pick.kind = cli::CommandKind::Pick;
            // An empty answer is still recorded, as a pick with no paths, so that the replay's
            // wait ends there too.
            if (answer) pick.paths = *answer;
            recorder->add(app->commandFrame(), pick);
        };
    }
    cli::ScriptFeed feed(script, app->commands());
    // The delta is recorded before the feed steps, which puts it ahead of the commands that the
    // feed starts in the same frame.
    app->beforeCommands = [&] {
        const Time& time = app->world().time();
        if (recorder && time.unscaledDelta != recordedDelta) {
            recordedDelta = time.unscaledDelta;
            cli::ScriptCommand delta;
            delta.kind = cli::CommandKind::Delta;
            delta.value = recordedDelta;
            recorder->add(time.frameCount, delta);
        }
        feed.step(app->world());
    };
    app->printLine = [&](const std::string& line) { out(line); };
    if (run.screenshot) app->saveAtEnd(*run.screenshot);

    // A window plays until it is closed; offscreen nobody can close it, and a
    // screenshot waits for the run's end.
    cli::RunLength length;
    // One limit is set at most: frames win over seconds, and both over the default length.
    if (run.frames) length.frames = run.frames;
    else if (run.seconds) length.seconds = run.seconds;
    else if (app->window().offscreen() || run.screenshot) length.seconds = run.defaultSeconds;

    int code = 0;
    int64_t done = 0;
    float last = 0;
    auto started = std::chrono::steady_clock::now();
    try {
        app->loadScene(run.scene);
        // Restarted once the scene is loaded, so that the loading time does not lower the fps
        // figure.
        started = std::chrono::steady_clock::now();
        while (!length.reached(done, app->world().time().unscaledTime, last)) {
            float real = app->realDelta();
            // Frames count from 1 here, hence done + 1. A delta from the script wins, then --dt,
            // then the measured time: with --dt 0.02 and nothing from the script, the frame lasts
            // 0.02 however slow the machine is.
            float delta = deltas.deltaOf(done + 1).value_or(run.dt ? static_cast<float>(*run.dt) : real);
            // The loop's own test, asked one frame ahead: in a run of 10 frames it holds when done
            // is 9. The app must hear of its last frame before running it, and the world's time
            // has not advanced yet, so delta is added.
            if (length.reached(done + 1, app->world().time().unscaledTime + delta, delta)) app->lastFrameComing();
            ++done;
            if (run.beforeEachFrame) run.beforeEachFrame(*app, done);
            last = delta;
            if (!app->frame(delta)) break;
        }
        // Reached after a quit as well as after a full run, and inside the try so that a failure
        // here also becomes an exit code.
        app->world().end();
    } catch (const CommandError& e) {
        code = error(e.what());
    } catch (const SceneError& e) {
        code = error(e.what());
    } catch (const std::runtime_error& e) {
        code = error(e.what());  // the preferences could not be written
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (recorder) {
        // The session's end, so that a replay stops on the same frame.
        if (code == 0 && !app->commands().quitRequested()) {
            cli::ScriptCommand quit;
            quit.kind = cli::CommandKind::Quit;
            recorder->add(app->world().time().frameCount, quit);
        }
        // Flushed before the picker's callbacks are cleared. On a failed run the recorder is
        // destroyed before the app, being declared after it, and the picker must not call into it
        // then.
        recorder->flush();
        app->picker().onShown = nullptr;
        app->picker().onAnswered = nullptr;
    }
    // Reported when nothing else failed, so that an earlier error stays the one the user sees.
    if (run.screenshot && !app->screenshotSaved() && code == 0) code = error("no picture was saved to \"" + run.screenshot->string() + "\"");
    if (code == 0) {
        const int64_t frames = app->world().time().frameCount;
        char fps[32];
        // 120 frames in 2 s of wall time print as fps=60.0; a zero time prints 0.0 instead of
        // dividing by it.
        std::snprintf(fps, sizeof fps, " fps=%.1f", wall > 0 ? static_cast<double>(frames) / wall : 0.0);
        std::string summary = cli::summaryLine(app->world(), frames) + fps;
        // The summary reads the world, so it is built before the app goes; it is printed
        // afterwards, to follow whatever the shutdown logs.
        app.reset();
        out(summary);
    }
    return code;
}

int playOnDesktop(const cli::RunOptions& options, const Project& project) {
    PlayerRun r;
    // Copies the command line's part alone; audio, pace and the frame hook keep PlayerRun's
    // defaults.
    static_cast<cli::RunOptions&>(r) = options;
    r.project = &project;
    return play(r, [](std::string_view line) {
        // A string_view need not end in a zero byte, so its length is passed. Flushing after each
        // line lets a reader on a pipe see it at once.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
}

}  // namespace zav::desktop
