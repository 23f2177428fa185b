#include "app/cli/Runner.h"

#include <cmath>
#include <cstdio>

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

// Bound arguments that name objects are resolved from the scene root.
struct WorldPaths : LoadContext {
    World& world;
    explicit WorldPaths(World& w) : world(w) {}
    SceneObject* resolve(std::string_view path) override { return world.findByPath(path); }
};

// "30", "0.5", "12.017": game time in the summary, at most three decimals.
std::string formatSeconds(double t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

class Run {
public:
    Run(const Script& script, World& world, const LineWriter& out) : script_(script), world_(world), out_(out) {
        done_.assign(script.lines.size(), false);
        prints_.reserve(script.lines.size());
    }

    // Commands of this frame, in script order; prints wait for the frame's end.
    void beforeFrame() {
        const Time& time = world_.time();
        for (size_t i = 0; i < script_.lines.size(); ++i) {
            if (done_[i]) continue;
            const ScriptLine& l = script_.lines[i];
            bool due = l.byFrame ? time.frameCount >= l.frame : time.time + 1e-7 >= l.seconds;
            if (!due) continue;
            done_[i] = true;
            execute(l);
        }
    }

    void afterFrame() {
        for (const ScriptLine* l : prints_) print(*l);
        prints_.clear();
    }

    bool quitRequested() const { return quit_; }

private:
    [[noreturn]] void fail(const ScriptLine& l, const std::string& what) const {
        throw RunError{script_.file + ":" + std::to_string(l.line) + ": " + what};
    }

    SceneObject& object(const ScriptLine& l) const {
        SceneObject* o = world_.findByPath(l.command.path);
        if (!o) fail(l, "no object at path \"" + l.command.path + "\"");
        return *o;
    }

    // The first component on the object that has the operation (pointer events).
    Component* withOperation(SceneObject& o, std::string_view op) const {
        for (auto& c : o.components())
            if (!c->isDestroyed() && c->typeInfo() && c->typeInfo()->op(op)) return c.get();
        return nullptr;
    }

    // Like a scene binding: what the operation throws is logged and the run goes on;
    // an argument of the wrong kind is a fault of the script.
    void invoke(const ScriptLine& l, Component& c, std::string_view op, const nlohmann::json& arg) {
        WorldPaths paths(world_);
        try {
            callOperation(c, op, arg, paths);
        } catch (const FieldError& e) {
            fail(l, "bad argument for " + std::string(c.typeName()) + "." + std::string(op) + ": " + e.what());
        } catch (const std::exception& e) {
            world_.logError(&c.object(), std::string(c.typeName()) + "." + std::string(op), e.what());
        }
    }

    void execute(const ScriptLine& l) {
        const ScriptCommand& c = l.command;
        Input& input = world_.input();
        switch (c.kind) {
            case CommandKind::KeyDown: input.setKey(c.name, true); break;
            case CommandKind::KeyUp: input.setKey(c.name, false); break;
            case CommandKind::Axis: input.setAxis(c.name, c.value); break;
            case CommandKind::Touch: input.addTouch(Touch{0, c.phase, c.position, c.delta}); break;
            case CommandKind::Mouse: input.addMouseDelta(c.position); break;
            case CommandKind::TimeScale: world_.time().timeScale = c.value; break;
            case CommandKind::Quit:
                quit_ = true;
                world_.quit();
                break;
            case CommandKind::Click: {
                SceneObject& o = object(l);
                Component* button = o.getComponent("Button");
                if (!button) fail(l, "the object \"" + c.path + "\" has no Button");
                invoke(l, *button, "click", nullptr);
                break;
            }
            case CommandKind::PointerDown:
            case CommandKind::PointerUp: {
                const char* op = c.kind == CommandKind::PointerDown ? "pointerDown" : "pointerUp";
                SceneObject& o = object(l);
                Component* target = withOperation(o, op);
                if (!target) fail(l, "the object \"" + c.path + "\" has no component that takes pointer events");
                invoke(l, *target, op, nullptr);
                break;
            }
            case CommandKind::Call: {
                SceneObject& o = object(l);
                if (c.name == "SceneObject") {
                    if (c.member == "destroy") {
                        world_.destroy(o);
                    } else {
                        if (!c.arg.is_boolean()) fail(l, "SceneObject.setActive needs true or false");
                        o.setActive(c.arg.get<bool>());
                    }
                    break;
                }
                Component* target = o.getComponent(c.name);
                if (!target) fail(l, "the object \"" + c.path + "\" has no " + c.name);
                invoke(l, *target, c.member, c.arg);
                break;
            }
            case CommandKind::Print:
            case CommandKind::PrintActive: prints_.push_back(&l); break;
        }
    }

    void print(const ScriptLine& l) {
        const ScriptCommand& c = l.command;
        SceneObject& o = object(l);
        if (c.kind == CommandKind::PrintActive) {
            out_(c.path + " active = " + (o.activeSelf() ? "true" : "false"));
            return;
        }
        Component* target = o.getComponent(c.name);
        if (!target) fail(l, "the object \"" + c.path + "\" has no " + c.name);
        std::string value;
        if (!printField(*target, c.member, value)) fail(l, c.name + " has no field \"" + c.member + "\"");
        out_(c.path + " " + c.name + "." + c.member + " = " + value);
    }

    const Script& script_;
    World& world_;
    const LineWriter& out_;
    std::vector<bool> done_;
    std::vector<const ScriptLine*> prints_;
    bool quit_ = false;
};

// The log goes to the run's output while the run lasts.
class LogToOutput {
public:
    explicit LogToOutput(const LineWriter& out)
        : id_(Log::addSink([&out](LogLevel level, std::string_view text) {
              std::string line(levelName(level));
              line += ": ";
              line += text;
              out(line);
          })) {}
    ~LogToOutput() { Log::removeSink(id_); }
    LogToOutput(const LogToOutput&) = delete;
    LogToOutput& operator=(const LogToOutput&) = delete;

private:
    int id_;
};

bool positiveFinite(double v) { return std::isfinite(v) && v > 0; }

// The wallet's balance, when the scene has one.
std::optional<std::string> coins(const World& world) {
    const Component* wallet = world.findFirst("ManagerCoin", true);
    std::string value;
    if (wallet && printField(*wallet, "carteira", value)) return value;
    return std::nullopt;
}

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
    int64_t frames = options.frames ? *options.frames
                                    : static_cast<int64_t>(std::ceil(options.seconds.value_or(kDefaultSeconds) / options.dt - 1e-6));

    Script script;
    if (options.script) {
        try {
            script = readScript(*options.script);
        } catch (const ScriptError& e) {
            return error(e.what());
        }
    }

    // Fresh process-wide state for this run: data folder, preferences, save service, quit flag.
    if (options.dataDir) Application::setDataFolder(*options.dataDir);
    Application::resetQuit();
    Preferences::reload();
    SaveSystem::resetForTests();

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
            summary = "summary: frames=" + std::to_string(done) + " time=" + formatSeconds(world.time().time);
            if (auto c = coins(world)) summary += " coins=" + *c;
        }
    }
    if (!summary.empty()) out(summary);
    return code;
}

}  // namespace zav::cli
