#pragma once
// Script commands carried out in a running world: the one place where "key down W",
// "click Canvas/Loja/Comprar", "call ...", "print ..." take effect. The headless runner
// feeds it from a --script file, the desktop player from what the player does, so a
// recording of a session replays it exactly.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli/Script.h"

namespace zav {
class World;
}

namespace zav::cli {

// A command that cannot be carried out (a path that names no object): the run ends.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandRunner {
public:
    explicit CommandRunner(World& world) : world_(world) {}

    // Carries out one command now (inside World::beforeFrame). `where` names the command
    // in errors ("FILE:LINE" or "window"). Prints are kept for printPending().
    void run(const ScriptCommand& command, const std::string& where);
    // The prints of this frame, after its late update: one line each through `out`.
    void printPending(const std::function<void(const std::string&)>& out);
    bool quitRequested() const { return quit_; }

    // Each command carried out, with its frame (a recording takes them from here).
    std::function<void(int64_t frame, const ScriptCommand&)> onRun;
    // Saves the picture of this frame once drawn (the desktop player); a run without it
    // refuses `screenshot` lines. Throws CommandError when it cannot.
    std::function<void(const std::filesystem::path& file, const std::string& where)> onScreenshot;

private:
    World& world_;
    struct PendingPrint {
        ScriptCommand command;
        std::string where;
    };
    std::vector<PendingPrint> prints_;
    bool quit_ = false;
};

// Feeds a script's lines to a command runner as they fall due: a line `at S` on the
// first frame whose game time has reached S, `frame N` on frame N; in script order.
// Delta lines are the frame loop's (DeltaSchedule), not commands.
class ScriptFeed {
public:
    ScriptFeed(const Script& script, CommandRunner& runner) : script_(script), runner_(runner), done_(script.lines.size(), false) {}
    // Runs this frame's lines (from World::beforeFrame); throws CommandError.
    void step(const World& world);

private:
    const Script& script_;
    CommandRunner& runner_;
    std::vector<bool> done_;
};

// The error of a `screenshot` line in a run that draws nothing.
std::string noScreenshotHeadless();

// Starts a run of a scene afresh, headless or in a window alike, so that a replay begins
// where the recorded session began: the data folder (when given), no quit asked, the
// preferences and the save service's settings read again.
void beginRun(const std::optional<std::filesystem::path>& dataFolder);
// The player's settings that hold for the whole run, applied from the preferences once the
// log is set up: the volumes (AudioMix::loadPreferences).
void applyStoredSettings();

// Before a scene load: the preferences, when they changed, are written. A failure is logged
// and the run goes on; its end tries again.
void writeChangedPreferences();

// Sends the log to a run's output ("info: TEXT") while it lives.
class LogToOutput {
public:
    explicit LogToOutput(const std::function<void(std::string_view)>& out);
    ~LogToOutput();
    LogToOutput(const LogToOutput&) = delete;
    LogToOutput& operator=(const LogToOutput&) = delete;

private:
    int id_;
};

// The closing line of a run: "summary: frames=N time=T coins=C" (coins when there is a wallet).
std::string summaryLine(const World& world, int64_t frames);

}  // namespace zav::cli
