#pragma once
// The desktop player's own messages (a texture that is not there, no audio device).
// They go to standard error as "warning: TEXT" / "info: TEXT", so that standard output
// carries exactly the game's log and the script's prints: the same lines a headless
// replay of the session prints. Tests read them back through captured().
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zav::desktop {

enum class NoticeLevel { Info, Warning, Error };

void notice(NoticeLevel level, std::string_view text);
inline void warn(std::string_view text) { notice(NoticeLevel::Warning, text); }
inline void inform(std::string_view text) { notice(NoticeLevel::Info, text); }
// True the first time for a key (an object) and a file: drawing runs every frame, and
// the warning is said once. Allocates nothing when the answer is false.
bool firstTime(const void* who, std::string_view file);
void forgetWarnings();

// Every notice since the last call (tests).
std::vector<std::string> takeNotices();

// Where content files named in scenes are found: inside the project's content folder only
// (the working directory without a project), by the content file name rule; pictures may
// leave out ".png" and "textures/". Empty when there is none, with `problem` saying why
// ("not found", or "refused: must be a relative name ...").
void setContentFolder(std::filesystem::path projectFolder);
std::filesystem::path findContentFile(std::string_view name, std::string_view what, std::string& problem, bool picture = false);

}  // namespace zav::desktop
