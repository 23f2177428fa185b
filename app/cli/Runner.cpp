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

bool positiveFinite(double v) { return std::isfinite(v) && v > 0; }


}  // namespace

int runScene(const RunOptions& options, const Project* project, const LineWriter& out) {
    auto error = [&](const std::string& what) {
        out("error: " + what);
        return 1;
    };
    if (options.seconds && options.frames) return error("give --seconds or --frames, not both");
    if (!positiveFinite(options.dt)) return error("--dt must be a positive number of seconds");
    if (!positiveFinite(options.fixedDt)) return error("--fixed-dt must be a positive number of seconds");
    if (options.seconds && !(std::isfinite(*options.seconds) && *options.seconds >= 0)) return error("--seconds cannot be negative");
    if (options.frames && *options.frames < 0) return error("--frames cannot be negative");
    Script script;
    if (options.script) {
        try {
            script = readScript(*options.script);
        } catch (const ScriptError& e) {
            return error(e.what());
        }
    }

    // Without a length, the run lasts the default or until the script's last line has run.
    int64_t frames = 0;
    if (options.frames) {
        frames = *options.frames;
    } else if (options.seconds) {
        frames = static_cast<int64_t>(std::ceil(*options.seconds / options.dt - 1e-6));
    } else {
        frames = static_cast<int64_t>(std::ceil(kDefaultSeconds / options.dt - 1e-6));
        for (const ScriptLine& l : script.lines)
            frames = std::max(frames, l.byFrame ? l.frame : static_cast<int64_t>(std::ceil(l.seconds / options.dt - 1e-6)));
    }

    beginRun(options.dataDir);

    std::string summary;
    int code = 0;
    {
        LogToOutput logging(out);
        World world;
        world.time().fixedDelta = options.fixedDt;
        world.random().setSeed(options.seed);
        Scenes& scenes = Scenes::install(world, project ? *project : Project::minimal());
        Run run(script, world, out);
        world.beforeFrame = [&] { run.beforeFrame(); };
        world.afterFrame = [&] { run.afterFrame(); };
        int64_t done = 0;
        try {
            if (project) Physics::configure(world, *project);
            scenes.loadFile(options.scene);
            while (done < frames && !Application::quitRequested()) {
                world.step(options.dt);
                ++done;
                scenes.applyPending();
            }
        } catch (const RunError& e) {
            code = error(e.what);
        } catch (const SceneError& e) {
            code = error(e.what());
        } catch (const ProjectError& e) {
            code = error(e.what());
        }
        world.beforeFrame = nullptr;
        world.afterFrame = nullptr;
        if (code == 0 && options.summary) {
            summary = summaryLine(world, done);
        }
    }
    if (!summary.empty()) out(summary);
    return code;
}

}  // namespace zav::cli
