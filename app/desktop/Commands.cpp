#include "app/desktop/Commands.h"

#include <charconv>
#include <cstdio>

#include "engine/core/Codec.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace zav::desktop {

using cli::CommandKind;
using cli::ScriptCommand;

namespace {

// A path goes in quotes when it holds a blank, a quote, a backslash or a '#'.
std::string quoted(const std::string& path) {
    bool plain = !path.empty();
    for (char c : path)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#') plain = false;
    if (plain) return path;
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

const char* phaseWord(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved:
        case TouchPhase::Stationary: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "moved";
}

struct WorldPaths : LoadContext {
    World& world;
    explicit WorldPaths(World& w) : world(w) {}
    SceneObject* resolve(std::string_view path) override { return world.findByPath(path); }
};

}  // namespace

std::string formatNumber(float value) {
    // The script reader reads a double and narrows it: the shortest float text does
    // the same round trip almost always; where it would not, the double's text does.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, r.ptr);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    if (static_cast<float>(back) == value) return s;
    r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value));
    return std::string(buf, r.ptr);
}

std::string formatCommand(const ScriptCommand& c) {
    switch (c.kind) {
        case CommandKind::KeyDown: return "key down " + c.name;
        case CommandKind::KeyUp: return "key up " + c.name;
        case CommandKind::Axis: return "axis " + c.name + " " + formatNumber(c.value);
        case CommandKind::Click: return "click " + quoted(c.path);
        case CommandKind::PointerDown: return "pointer down " + quoted(c.path);
        case CommandKind::PointerUp: return "pointer up " + quoted(c.path);
        case CommandKind::Touch:
            return std::string("touch ") + phaseWord(c.phase) + " " + formatNumber(c.position.x) + " " + formatNumber(c.position.y) + " " +
                   formatNumber(c.delta.x) + " " + formatNumber(c.delta.y);
        case CommandKind::Mouse: return "mouse " + formatNumber(c.position.x) + " " + formatNumber(c.position.y);
        case CommandKind::Call: {
            std::string line = "call " + quoted(c.path) + " " + c.name + "." + c.member;
            if (!c.arg.is_null()) line += " " + c.arg.dump();
            return line;
        }
        case CommandKind::Print: return "print " + quoted(c.path) + " " + c.name + "." + c.member;
        case CommandKind::PrintActive: return "print " + quoted(c.path) + " active";
        case CommandKind::TimeScale: return "timescale " + formatNumber(c.value);
        case CommandKind::Quit: return "quit";
    }
    return "quit";
}

// Carried out exactly as the headless runner does (app/cli/Runner.cpp): keep the two alike.
void CommandRunner::run(const ScriptCommand& c, const std::string& where) {
    auto fail = [&](const std::string& what) -> void { throw CommandError(where + ": " + what); };
    auto object = [&]() -> SceneObject& {
        SceneObject* o = world_.findByPath(c.path);
        if (!o) fail("no object at path \"" + c.path + "\"");
        return *o;
    };
    auto invoke = [&](Component& target, std::string_view op, const nlohmann::json& arg) {
        WorldPaths paths(world_);
        try {
            callOperation(target, op, arg, paths);
        } catch (const FieldError& e) {
            fail("bad argument for " + std::string(target.typeName()) + "." + std::string(op) + ": " + e.what());
        } catch (const std::exception& e) {
            world_.logError(&target.object(), std::string(target.typeName()) + "." + std::string(op), e.what());
        }
    };
    Input& input = world_.input();
    if (onRun) onRun(world_.time().frameCount, c);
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
            SceneObject& o = object();
            Component* button = o.getComponent("Button");
            if (!button) fail("the object \"" + c.path + "\" has no Button");
            invoke(*button, "click", nullptr);
            break;
        }
        case CommandKind::PointerDown:
        case CommandKind::PointerUp: {
            const char* op = c.kind == CommandKind::PointerDown ? "pointerDown" : "pointerUp";
            SceneObject& o = object();
            Component* target = nullptr;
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
        case CommandKind::PrintActive: prints_.push_back({c, where}); break;
    }
}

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

Recorder::Recorder(const std::string& file) : file_(std::fopen(file.c_str(), "w")) {
    if (!file_) throw std::runtime_error("cannot write the recording \"" + file + "\"");
    std::fputs("# Recorded by zav play: replay with zav play --headless --script FILE\n", file_);
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

void Recorder::add(int64_t frame, const ScriptCommand& command) {
    std::string line = "frame " + std::to_string(frame) + " " + formatCommand(command) + "\n";
    std::fputs(line.c_str(), file_);
}

void Recorder::flush() { std::fflush(file_); }

}  // namespace zav::desktop
