#pragma once
// The options of one run of a scene, for `zav run` and `zav play`, headless or in a
// window alike. The command line fills them in one place (Cli.cpp); the headless
// runner and the desktop player read them. A new option is a field here and its line
// in Cli.cpp's addRunOptions.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zav::cli {

struct Script;

// The bounds of a run. A length, a delta or a script time outside them is refused with
// an error before the run starts: the frame loop never meets a value it cannot count.
inline constexpr double kMaxSeconds = 1'000'000;    // a run's length and a script's times: about 11.5 days
inline constexpr int64_t kMaxFrames = 100'000'000;  // a run's frames and a script's frame numbers
inline constexpr double kMinDelta = 0.0001;         // a frame delta and the physics step, in seconds
inline constexpr double kMaxDelta = 1.0;
inline constexpr double kMaxTimeScale = 100;

struct RunOptions {
    std::filesystem::path scene;                   // zav run: the scene file; zav play: the project's first scene
    std::optional<std::filesystem::path> script;   // --script FILE
    std::optional<double> seconds;                 // --seconds S: until the frames' real deltas add up to S
    std::optional<int64_t> frames;                 // --frames N
    double defaultSeconds = 10;                    // neither: this long (or up to the script's last line)
    std::optional<double> dt;                      // --dt D: every frame's delta; none: 1/60 headless, real time in a window
    double fixedDt = 0.02;                         // --fixed-dt F: the physics step
    std::optional<std::filesystem::path> dataDir;  // --data-dir DIR
    uint64_t seed = 1;                             // --seed N
    bool summary = false;                          // end with "summary: ..." (zav play)

    // zav play only
    bool headless = false;                            // --headless
    std::optional<std::filesystem::path> record;      // --record FILE: the window's session as a script
    std::optional<std::filesystem::path> screenshot;  // --screenshot FILE.png: the last frame's picture
    bool fullscreen = false;                          // --fullscreen
    int windowWidth = 1280, windowHeight = 720;       // --window WxH
};

inline constexpr float kHeadlessDelta = 1.0f / 60.0f;

// A bound as the error lines show it: "1000000", "0.0001".
std::string formatBound(double v);

// What is wrong with the options (the text of the error line), or empty.
std::string checkOptions(const RunOptions& options);

// When a run ends: once it has run `frames` frames and its frames' real (unscaled)
// deltas add up to `seconds`, whichever of the two are set. Neither: never.
struct RunLength {
    std::optional<int64_t> frames;
    std::optional<double> seconds;

    // After `framesDone` frames whose deltas added up to `secondsDone`, the last of them `lastDelta` long.
    bool reached(int64_t framesDone, double secondsDone, double lastDelta) const;
};

// The headless length: --frames, --seconds, or else the default and up to the script's last line.
RunLength headlessLength(const RunOptions& options, const Script& script);

}  // namespace zav::cli
