#pragma once
// The headless runner behind `zav run` and headless `zav play`: loads a scene,
// feeds a script's commands to the frame loop and writes the log and the
// script's prints as lines. Same inputs, same bytes.
#include <functional>
#include <string>
#include <string_view>

#include "app/cli/RunOptions.h"

namespace zav {
class Project;
}

namespace zav::cli {

// One line of output, without its newline.
using LineWriter = std::function<void(std::string_view)>;

// Runs the scene; returns the exit code (0, or 1 after one "error: ..." line). A run that
// ends in order (its length reached, a quit) ends the world (World::end).
// `project` names the layers, tags and scenes (null: the scene's own folder only).
int runScene(const RunOptions& options, const Project* project, const LineWriter& out);

}  // namespace zav::cli
