#pragma once
// Input reaches the game as script commands: what the player does in the window
// (keys, axes, clicks, pointer presses, touches, mouse motion) is turned into the
// same commands a --script file holds, carried out the way the headless runner
// carries them out, at the same point of the frame. A recording of them is
// therefore a script that replays the session exactly.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli/Commands.h"
#include "app/cli/Script.h"

namespace zav {
class World;
}

namespace zav::desktop {

using cli::CommandError;
using cli::CommandRunner;

// The command as a script line's command part: "key down W", "click Canvas/Loja/Comprar".
std::string formatCommand(const cli::ScriptCommand& command);
// A float written so that the script reader reads back exactly the same float.
std::string formatNumber(float value);

// Writes `frame N COMMAND` lines to a file as the commands run.
class Recorder {
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit Recorder(const std::string& file);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // Frames come in order; a frame's lines are written once the next frame's come (or at flush).
    void add(int64_t frame, const cli::ScriptCommand& command);
    // Before the lines of the frame recorded so far: for what must run before them in a
    // replay (the wait for a file list's answer, ahead of the click that opens the list).
    void addFirst(int64_t frame, const cli::ScriptCommand& command);
    void flush();

private:
    void writeFrame();
    std::FILE* file_;
    int64_t frame_ = 0;
    std::vector<std::string> lines_;  // the lines of frame_, not yet written
};

}  // namespace zav::desktop
