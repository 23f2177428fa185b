/*
 * Turns input commands into script text and writes them to a file in frame order. formatCommand
 * builds the text of one command, with quoted for paths and formatNumber for floats, and Recorder
 * puts the frame number in front. Recorder holds the current frame's lines in memory so that
 * addFirst can still get ahead of them; a command with another frame number writes them out. flush
 * has to follow the last command, as no later frame comes to push its lines out.
 */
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
    // An empty path is quoted too, so that it still shows as a word of the line.
    bool plain = !path.empty();
    for (char c : path)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#') plain = false;
    if (plain) return path;
    std::string out = "\"";
    for (char c : path) {
        // A backslash goes before each inner quote or backslash: a"b becomes "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

const char* phaseWord(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        // A resting finger is written as moved, so Stationary cannot be told apart in the text.
        case TouchPhase::Moved:
        case TouchPhase::Stationary: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "moved";
}


}  // namespace

std::string formatNumber(float value) {
    // The script reader reads a double and narrows it: the shortest float text does
    // the same round trip almost always; where it would not, the double's text does.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, r.ptr);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    // 0.1f gives "0.1", which narrows back to 0.1f and is kept. Reading through a double rounds
    // twice, which can land on a neighbouring float; the double's own text represents the value
    // exactly, so narrowing it cannot miss.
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
        case CommandKind::Pick: {
            // The wait wins over paths; without either, the line is "pick cancel".
            if (c.wait) return "pick wait";
            std::string line = "pick";
            for (const std::string& p : c.paths) line += " " + quoted(p);
            return c.paths.empty() ? line + " cancel" : line;
        }
        case CommandKind::AdvertClose: return "advert close";
        case CommandKind::Quit: return "quit";
        case CommandKind::Screenshot: return "screenshot " + quoted(c.path);
        case CommandKind::Delta: return "delta " + formatNumber(c.value);
    }
    return "quit";
}

Recorder::Recorder(const std::string& file) : file_(std::fopen(file.c_str(), "w")) {
    if (!file_) throw std::runtime_error("cannot write the recording \"" + file + "\"");
    std::fputs("# Recorded by zav play: replay with zav play --headless --script FILE\n", file_);
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

void Recorder::add(int64_t frame, const ScriptCommand& command) {
    // A picture is not input: a replay, headless or not, must not depend on it.
    if (command.kind == CommandKind::Screenshot) return;
    // On the first call lines_ is empty, so a first frame other than 0 writes nothing here.
    if (frame != frame_) writeFrame();
    frame_ = frame;
    lines_.push_back("frame " + std::to_string(frame) + " " + formatCommand(command) + "\n");
}

// Two calls in one frame come out in reverse, the later one on top. Lines already written, by
// flush too, can no longer be preceded.
void Recorder::addFirst(int64_t frame, const ScriptCommand& command) {
    if (frame != frame_) writeFrame();
    frame_ = frame;
    lines_.insert(lines_.begin(), "frame " + std::to_string(frame) + " " + formatCommand(command) + "\n");
}

void Recorder::writeFrame() {
    for (const std::string& line : lines_) std::fputs(line.c_str(), file_);
    // frame_ stays as it is: more commands of the same frame simply start a new group of lines.
    lines_.clear();
}

void Recorder::flush() {
    writeFrame();
    std::fflush(file_);
}

}  // namespace zav::desktop
