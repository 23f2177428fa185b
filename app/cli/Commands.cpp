/*
 * Carries out script commands on a World and holds small helpers for the start and end of a run.
 * ScriptFeed::step finds the lines that have come due and passes them to CommandRunner::run, which
 * acts at once on most kinds but queues prints until printPending is called. Mistakes in a script
 * are thrown as CommandError with the file and line, while an exception inside a called operation
 * is logged and the run goes on.
 */
#include "app/cli/Commands.h"

#include <cstdio>

#include "engine/audio/AudioMix.h"
#include "engine/core/Application.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/economy/SaveSystem.h"
#include "platform/ads/AdsSdk.h"
#include "platform/picker/FilePicker.h"

namespace zav::cli {

namespace {
// Bound arguments that name objects are resolved from the scene root.
struct WorldPaths : LoadContext {
    // Held by reference, so this object must not outlive the world; invoke makes one for the
    // length of a single call.
    World& world;
    explicit WorldPaths(World& w) : world(w) {}
    SceneObject* resolve(std::string_view path) override { return world.findByPath(path); }
};
}  // namespace

void CommandRunner::run(const ScriptCommand& c, const std::string& where) {
    // This always throws, which is why the code after a failed check may use the pointer it has
    // just tested.
    auto fail = [&](const std::string& what) -> void { throw CommandError(where + ": " + what); };
    auto object = [&]() -> SceneObject& {
        SceneObject* o = world_.findByPath(c.path);
        if (!o) fail("no object at path \"" + c.path + "\"");
        return *o;
    };
    auto invoke = [&](Component& target, std::string_view op, const nlohmann::json& arg) {
        WorldPaths paths(world_);
        // The two handlers differ on purpose in effect: an argument that does not fit is the
        // script's mistake and ends in CommandError, while any other exception from the operation
        // is logged against the object and does not stop the script.
        try {
            callOperation(target, op, arg, paths);
        } catch (const FieldError& e) {
            fail("bad argument for " + std::string(target.typeName()) + "." + std::string(op) + ": " + e.what());
        } catch (const std::exception& e) {
            world_.logError(&target.object(), std::string(target.typeName()) + "." + std::string(op), e.what());
        }
    };
    Input& input = world_.input();
    // Called before the command acts, so the hook also sees commands that then fail.
    if (onRun) onRun(world_.time().frameCount, c);
    switch (c.kind) {
        case CommandKind::KeyDown: input.setKey(c.name, true); break;
        case CommandKind::KeyUp: input.setKey(c.name, false); break;
        case CommandKind::Axis: input.setAxis(c.name, c.value); break;
        case CommandKind::Touch: input.addTouch(Touch{0, c.phase, c.position, c.delta}); break;
        case CommandKind::Mouse: input.addMouseDelta(c.position); break;
        case CommandKind::TimeScale: world_.time().timeScale = c.value; break;
        case CommandKind::Pick:
            // Nothing happens on screen here: the answer is queued for the picker. A command
            // without paths queues a default Answer instead of one holding an empty list.
            if (c.wait) picker::FilePicker::of(world_).queueWait();
            else picker::FilePicker::of(world_).queueAnswer(c.paths.empty() ? picker::Answer{} : picker::Answer{c.paths});
            break;
        case CommandKind::AdvertClose:
            // The player's close button on the advert being shown; nothing when none is.
            if (ads::AdsSdk* sdk = world_.service<ads::AdsSdk>(); sdk && sdk->showing()) sdk->closeShowing();
            break;
        case CommandKind::Quit:
            // The run ends after this frame, and its end raises onQuit (World::end).
            quit_ = true;
            // Application's quit state is shared by the whole process and outlives this runner,
            // which is why beginRun resets it.
            Application::quit();
            break;
        case CommandKind::Click: {
            SceneObject& o = object();
            Component* button = o.getComponent("Button");
            if (!button) fail("the object \"" + c.path + "\" has no Button");
            // The null pointer turns into a JSON null, standing for no argument.
            invoke(*button, "click", nullptr);
            break;
        }
        case CommandKind::PointerDown:
        case CommandKind::PointerUp: {
            const char* op = c.kind == CommandKind::PointerDown ? "pointerDown" : "pointerUp";
            SceneObject& o = object();
            Component* target = nullptr;
            // The first live component whose type has the operation gets the event, in the order
            // of the object's components; later ones are not told. A component without type
            // information is passed over.
            for (auto& comp : o.components())
                if (!comp->isDestroyed() && comp->typeInfo() && comp->typeInfo()->op(op)) {
                    target = comp.get();
                    break;
                }
            if (!target) fail("the object \"" + c.path + "\" has no component that takes pointer events");
            invoke(*target, op, nullptr);
            break;
        }
        case CommandKind::Call: {
            SceneObject& o = object();
            // Handled before the component lookup, since SceneObject names the object itself. Any
            // member other than destroy is treated as setActive and so needs a boolean.
            if (c.name == "SceneObject") {
                if (c.member == "destroy") {
                    world_.destroy(o);
                } else {
                    if (!c.arg.is_boolean()) fail("SceneObject.setActive needs true or false");
                    o.setActive(c.arg.get<bool>());
                }
                break;
            }
            Component* target = o.getComponent(c.name);
            if (!target) fail("the object \"" + c.path + "\" has no " + c.name);
            invoke(*target, c.member, c.arg);
            break;
        }
        case CommandKind::Print:
        // The value is not read yet. The command is stored together with its place in the script,
        // so that an error found in printPending can still name the line.
        case CommandKind::PrintActive: prints_.push_back({c, where}); break;
        case CommandKind::Screenshot:
            if (!onScreenshot) fail(noScreenshotHeadless());
            onScreenshot(c.path, where);
            break;
        case CommandKind::Delta: break;  // taken by the frame loop before the frame
    }
}

// Paths and components are looked up now, so an object destroyed since the command ran is an
// error. The first failure throws, after earlier prints have been written and before the queue is
// cleared.
void CommandRunner::printPending(const std::function<void(const std::string&)>& out) {
    for (const PendingPrint& p : prints_) {
        const ScriptCommand& c = p.command;
        SceneObject* o = world_.findByPath(c.path);
        if (!o) throw CommandError(p.where + ": no object at path \"" + c.path + "\"");
        if (c.kind == CommandKind::PrintActive) {
            out(c.path + " active = " + (o->activeSelf() ? "true" : "false"));
            continue;
        }
        Component* target = o->getComponent(c.name);
        if (!target) throw CommandError(p.where + ": the object \"" + c.path + "\" has no " + c.name);
        std::string value;
        if (!printField(*target, c.member, value)) throw CommandError(p.where + ": " + c.name + " has no field \"" + c.member + "\"");
        out(c.path + " " + c.name + "." + c.member + " = " + value);
    }
    prints_.clear();
}

// Each line has its own done flag, so it runs at most once, and a line that is not yet due does
// not hold up later ones. Lines due in the same step run in script order.
void ScriptFeed::step(const World& world) {
    const Time& time = world.time();
    for (size_t i = 0; i < script_.lines.size(); ++i) {
        if (done_[i]) continue;
        const ScriptLine& l = script_.lines[i];
        if (l.command.kind == CommandKind::Delta) continue;
        // Using "at least" lets a line still run when its exact moment was stepped over. The small
        // margin absorbs rounding in summed frame times: a line for second 1 is due at 0.99999995.
        bool due = l.byFrame ? time.frameCount >= l.frame : time.time + 1e-7 >= l.seconds;
        if (!due) continue;
        // Marked before it runs, so a command that throws is not tried again.
        done_[i] = true;
        runner_.run(l.command, script_.file + ":" + std::to_string(l.line));
    }
}

namespace {
// "30", "0.5", "12.017": game time in the summary, at most three decimals.
std::string formatSeconds(double t) {
    // For 30 the buffer holds "30.000", which loses its zeros and then the point. The point stops
    // the stripping, so 100 does not become 1. A tiny negative such as -0.0001 ends as "-0" and is
    // returned as "0".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}
}  // namespace

std::string noScreenshotHeadless() { return "screenshot needs the desktop player: a headless run draws no picture"; }

// Clears state that belongs to the process and not to one world, so that a second run does not
// start with the first one's quit request or settings. Without a folder, the current one stays.
void beginRun(const std::optional<std::filesystem::path>& dataFolder) {
    if (dataFolder) Application::setDataFolder(*dataFolder);
    Application::resetQuit();
    Preferences::reload();
    SaveSystem::forgetSettings();
}

void applyStoredSettings() {
    // The reset has to come first, or it would undo what the preferences set.
    AudioMix::reset();
    AudioMix::loadPreferences();
}

// A failed write is logged and not thrown, so it cannot turn a finished run into a failed one.
void writeChangedPreferences() {
    if (!Preferences::changed()) return;
    try {
        Preferences::save();
    } catch (const std::exception& e) {
        log::error(std::string("the preferences cannot be written: ") + e.what());
    }
}

// The sink keeps a reference to out, not a copy, so the function has to live as long as this
// object. Passing a lambda directly would create a temporary std::function that is gone after the
// statement.
LogToOutput::LogToOutput(const std::function<void(std::string_view)>& out)
    : id_(Log::addSink([&out](LogLevel level, std::string_view text) {
          std::string line(levelName(level));
          line += ": ";
          line += text;
          out(line);
      })) {}

LogToOutput::~LogToOutput() { Log::removeSink(id_); }

// Gives for example "summary: frames=600 time=10 coins=150". The coins part is left out when the
// world has no ManagerCoin or its field cannot be printed.
std::string summaryLine(const World& world, int64_t frames) {
    std::string summary = "summary: frames=" + std::to_string(frames) + " time=" + formatSeconds(world.time().time);
    const Component* wallet = world.findFirst("ManagerCoin", true);
    std::string value;
    if (wallet && printField(*wallet, "carteira", value)) summary += " coins=" + value;
    return summary;
}

}  // namespace zav::cli
