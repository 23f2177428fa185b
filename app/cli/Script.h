#pragma once
// Scripts for `zav run --script FILE`: one command a line, each one timed by
// game time or by frame number.
//
//   # comments start with '#'
//   at 0.5 key down W              the first frame whose game time reached 0.5 s
//   frame 120 key up W             frame 120 (the first frame is frame 1)
//   at 1 axis Horizontal -0.5
//   at 1 click Canvas/Shop/Buy     a path with spaces is quoted: "Rig 1/Hand"
//   at 1 pointer down Canvas/Gas
//   at 1 touch began 100 200       touch moved|ended|cancelled X Y [DX DY]
//   at 1 mouse 5 -2
//   at 2 call Wallet ManagerCoin.AdicionarZavAzer 50     the argument is JSON, else a text
//   at 2 print Wallet ManagerCoin.carteira                printed after the frame's late update
//   at 2 print Canvas/Shop active
//   at 1 pick "/music/faixa 1.mp3" /music/b.ogg   the next file picker's answer; pick cancel
//   at 3 timescale 0
//   at 4 screenshot shots/ride.png   the desktop player saves the frame's picture
//   frame 5 delta 0.0213             frames last 0.0213 s from frame 5 on (recordings)
//   at 9 quit
//
// The whole script is checked before a scene runs: a bad line is a ScriptError
// "FILE:LINE: what". Paths are looked up when their line runs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli/RunOptions.h"
#include "engine/core/Input.h"

namespace zav::cli {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class CommandKind {
    KeyDown, KeyUp, Axis, Click, PointerDown, PointerUp, Touch, Mouse, Call, Print, PrintActive, TimeScale, Quit, Screenshot, Delta, Pick, AdvertClose
};

struct ScriptCommand {
    CommandKind kind = CommandKind::Quit;
    std::string path;    // click, pointer, call, print: the object's path from the scene root; screenshot: the file
    std::string name;    // key or axis name; call and print: the component type
    std::string member;  // call: the operation; print: the (dotted) field
    nlohmann::json arg;  // call: the argument, null when none
    float value = 0;     // axis value, time scale, frame delta
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // touch position; mouse: the motion
    Vec2 delta;          // touch motion
    std::vector<std::string> paths;  // pick: the files, none for "pick cancel"
    bool wait = false;               // "pick wait": the next request stays open for a later answer
};

struct ScriptLine {
    int line = 0;          // 1-based line number in the file
    bool byFrame = false;  // "frame N" rather than "at SECONDS"
    double seconds = 0;
    int64_t frame = 0;
    ScriptCommand command;
};

struct Script {
    std::string file;  // as named in messages
    std::vector<ScriptLine> lines;
};

// Throws ScriptError naming the file and the line.
Script parseScript(std::string_view text, std::string_view file);
Script readScript(const std::filesystem::path& file);

// The frame deltas a script sets: `frame N delta D` makes frame N and those after it
// D seconds long, up to the next such line. The frame loop asks before each frame.
class DeltaSchedule {
public:
    explicit DeltaSchedule(const Script& script);
    // The delta of frame `frame` (from 1, asked in increasing order); none before the first line.
    std::optional<float> deltaOf(int64_t frame);
    bool empty() const { return changes_.empty(); }

private:
    std::vector<std::pair<int64_t, float>> changes_;  // by frame, in script order within a frame
    size_t next_ = 0;
    std::optional<float> current_;
};

}  // namespace zav::cli
