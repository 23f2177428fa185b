/*
 * Checks a run's options before it starts and decides when the run is over. checkOptions gives the
 * text of the first problem it meets, or an empty string when the options may be used.
 * headlessLength then turns options and script into a RunLength, and the frame loop asks its
 * reached() between frames.
 */
#include "app/cli/RunOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/cli/Script.h"

namespace zav::cli {

namespace {

std::string shown(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

}  // namespace

// Whole numbers are printed in full because %g would turn 1000000 into 1e+06; fractions such as
// 0.0001 go through %g.
std::string formatBound(double v) {
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string checkOptions(const RunOptions& o) {
    if (o.seconds && o.frames) return "give --seconds or --frames, not both";
    if (o.seconds && !within(*o.seconds, 0, kMaxSeconds))
        return "--seconds must be from 0 to " + formatBound(kMaxSeconds) + ", got " + shown(*o.seconds);
    if (o.frames && (*o.frames < 0 || *o.frames > kMaxFrames))
        return "--frames must be from 0 to " + std::to_string(kMaxFrames) + ", got " + std::to_string(*o.frames);
    if (o.dt && !within(*o.dt, kMinDelta, kMaxDelta))
        return "--dt must be from " + formatBound(kMinDelta) + " to " + formatBound(kMaxDelta) + " seconds, got " + shown(*o.dt);
    if (!within(o.fixedDt, kMinDelta, kMaxDelta))
        return "--fixed-dt must be from " + formatBound(kMinDelta) + " to " + formatBound(kMaxDelta) + " seconds, got " + shown(o.fixedDt);
    return {};
}

// With both limits set, the later one ends the run, since either unmet limit answers false.
bool RunLength::reached(int64_t framesDone, double secondsDone, double lastDelta) const {
    if (!frames && !seconds) return false;
    if (frames && framesDone < *frames) return false;
    // A millionth of a frame of slack, so that 60 frames of 1/60 s make a second.
    if (seconds && secondsDone + 1e-6 * lastDelta < *seconds) return false;
    return true;
}

RunLength headlessLength(const RunOptions& o, const Script& script) {
    RunLength length;
    if (o.frames) {
        length.frames = o.frames;
    } else if (o.seconds) {
        length.seconds = o.seconds;
    } else {
        double seconds = o.defaultSeconds;
        // With a default of 10, the lines "at 12" and "frame 900" give 12 seconds and 900 frames.
        // At 1/60 s a frame, the run goes on to frame 900, about 15 s.
        for (const ScriptLine& l : script.lines) {
            if (l.byFrame) length.frames = std::max(length.frames.value_or(0), l.frame);
            else seconds = std::max(seconds, l.seconds);
        }
        length.seconds = seconds;
    }
    return length;
}

}  // namespace zav::cli
