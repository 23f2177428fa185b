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

#include "app/cli/Script.h"

namespace zav {
class World;
}

namespace zav::desktop {

// A command that cannot be carried out (a path that names no object): the run ends.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command as a script line's command part: "key down W", "click Canvas/Loja/Comprar".
std::string formatCommand(const cli::ScriptCommand& command);
// A float written so that the script reader reads back exactly the same float.
std::string formatNumber(float value);

class CommandRunner {
public:
    explicit CommandRunner(World& world) : world_(world) {}

    // Carries out one command now (inside World::beforeFrame). `where` names the command
    // in errors ("FILE:LINE" or "window"). Prints are kept for printPending().
    void run(const cli::ScriptCommand& command, const std::string& where);
    // The prints of this frame, after its late update: one line each through `out`.
    void printPending(const std::function<void(const std::string&)>& out);
    bool quitRequested() const { return quit_; }

    // Each command carried out, with its frame, for the recording (prints too, so that a
    // replay prints what the session printed).
    std::function<void(int64_t frame, const cli::ScriptCommand&)> onRun;

private:
    World& world_;
    struct PendingPrint {
        cli::ScriptCommand command;
        std::string where;
    };
    std::vector<PendingPrint> prints_;
    bool quit_ = false;
};

// Writes `frame N COMMAND` lines to a file as the commands run.
class Recorder {
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit Recorder(const std::string& file);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    void add(int64_t frame, const cli::ScriptCommand& command);
    void flush();

private:
    std::FILE* file_;
};

}  // namespace zav::desktop
