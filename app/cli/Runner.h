#pragma once
// The headless runner behind `zav run` and headless `zav play`: loads a scene,
// feeds a script's commands to the frame loop and writes the log and the
// script's prints as lines. Same inputs, same bytes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zav {
class Project;
}

namespace zav::cli {

struct RunOptions {
    std::filesystem::path scene;
    std::optional<std::filesystem::path> script;
    std::optional<double> seconds;   // run length in real (unscaled) seconds of frames
    std::optional<int64_t> frames;   // or in frames; neither: kDefaultSeconds, or up to the script's last line
    float dt = 1.0f / 60.0f;         // frame delta
    float fixedDt = 0.02f;           // physics step
    std::optional<std::filesystem::path> dataDir;
    uint64_t seed = 1;
    bool summary = false;            // end with "summary: frames=N time=T coins=C"
};

inline constexpr double kDefaultSeconds = 10.0;

// One line of output, without its newline.
using LineWriter = std::function<void(std::string_view)>;

// Runs the scene; returns the exit code (0, or 1 after one "error: ..." line).
// `project` names the layers, tags and scenes (null: the scene's own folder only).
int runScene(const RunOptions& options, const Project* project, const LineWriter& out);

}  // namespace zav::cli
