/*
 * Plays one scene without a window, from checking the options to the exit code. Everything that
 * can be refused early (options, script, screenshot lines) is refused before the world is built.
 * The world then steps in a loop, with script commands entering through its beforeFrame hook and
 * prints leaving through afterFrame. Errors thrown on the way end the loop and become one error
 * line and code 1.
 */
#include "app/cli/Runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/cli/Commands.h"
#include "app/cli/Script.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "game/economy/SaveSystem.h"

namespace zav::cli {

namespace {

// A script line that cannot be carried out when it runs (a path that names no
// object, a component the object lacks): the run ends with it.
struct RunError {
    std::string what;
};


class Run {
public:
    // The script, the world and the writer are kept by reference, here or in the members, so they
    // must outlive this object. feed_ refers to commands_, which is therefore declared first.
    Run(const Script& script, World& world, const LineWriter& out) : world_(world), out_(out), commands_(world), feed_(script, commands_) {}

    // Commands of this frame, in script order; prints wait for the frame's end.
    void beforeFrame() {
        try {
            feed_.step(world_);
        } catch (const CommandError& e) {
            throw RunError{e.what()};
        }
    }

    void afterFrame() {
        try {
            commands_.printPending([this](const std::string& line) { out_(line); });
        } catch (const CommandError& e) {
            throw RunError{e.what()};
        }
    }

    bool quitRequested() const { return commands_.quitRequested(); }

private:
    World& world_;
    const LineWriter& out_;
    CommandRunner commands_;
    ScriptFeed feed_;
};

}  // namespace

int runScene(const RunOptions& options, const Project* project, const LineWriter& out) {
    auto error = [&](const std::string& what) {
        out("error: " + what);
        return 1;
    };
    if (std::string wrong = checkOptions(options); !wrong.empty()) return error(wrong);
    Script script;
    if (options.script) {
        try {
            script = readScript(*options.script);
        } catch (const ScriptError& e) {
            return error(e.what());
        }
    }
    // The whole script is searched, so a screenshot line timed after the run's end is refused too.
    for (const ScriptLine& l : script.lines)
        if (l.command.kind == CommandKind::Screenshot) return error(script.file + ":" + std::to_string(l.line) + ": " + noScreenshotHeadless());
    const RunLength length = headlessLength(options, script);
    DeltaSchedule deltas(script);
    const float dt = options.dt ? static_cast<float>(*options.dt) : kHeadlessDelta;

    beginRun(options.dataDir);

    std::string summary;
    int code = 0;
    {
        LogToOutput logging(out);
        applyStoredSettings();
        World world;
        world.time().fixedDelta = static_cast<float>(options.fixedDt);
        world.random().setSeed(options.seed);
        Scenes& scenes = Scenes::install(world, project ? *project : Project::minimal());
        Run run(script, world, out);
        world.beforeFrame = [&] { run.beforeFrame(); };
        world.afterFrame = [&] { run.afterFrame(); };
        int64_t done = 0;
        float last = 0;
        try {
            if (project) Physics::configure(world, *project);
            scenes.loadFile(options.scene);
            // A length of 0 is reached at once: the scene is loaded and the world ended without a
            // step.
            while (!length.reached(done, world.time().unscaledTime, last) && !Application::quitRequested()) {
                // Frames are counted from 1, so with none done the schedule is asked for frame 1.
                // Until a delta line takes effect, dt applies.
                last = deltas.deltaOf(done + 1).value_or(dt);
                world.step(last);
                ++done;
                // This has to come before applyPending, which carries out the pending load.
                if (scenes.hasPendingLoad()) writeChangedPreferences();
                scenes.applyPending();
            }
            world.end();
        } catch (const RunError& e) {
            code = error(e.what);
        } catch (const SceneError& e) {
            code = error(e.what());
        } catch (const ProjectError& e) {
            code = error(e.what());
        } catch (const std::runtime_error& e) {
            code = error(e.what());  // the preferences could not be written
        }
        // The hooks capture run, which is destroyed before world because it was declared after it.
        world.beforeFrame = nullptr;
        world.afterFrame = nullptr;
        if (code == 0 && options.summary) summary = summaryLine(world, done);
    }
    // Written after the block has closed, when the log no longer goes to out, so the summary is
    // the last line.
    if (!summary.empty()) out(summary);
    return code;
}

}  // namespace zav::cli
