/*
 * Prints the player's messages to standard error and keeps a copy of each for takeNotices(),
 * remembers which warnings were already given, and looks up content files. All of it shares one
 * State, whose mutex guards the captured lines and the warned set. findContentFile() doesn't
 * print: it returns an empty path and a reason, and leaves the reporting to its caller.
 */
#include "app/desktop/Notices.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

#include "engine/scene/ContentFiles.h"

namespace zav::desktop {

namespace {
struct State {
    std::mutex mutex;  // the audio thread never writes, but decoding may run elsewhere later
    std::vector<std::string> captured;
    std::set<std::pair<const void*, size_t>> warned;
    std::filesystem::path contentFolder;
};
State& state() {
    // Built on first use, so a notice during static initialisation finds it ready.
    static State s;
    return s;
}
}  // namespace

void notice(NoticeLevel level, std::string_view text) {
    const char* prefix = level == NoticeLevel::Info ? "info: " : level == NoticeLevel::Warning ? "warning: " : "error: ";
    std::string line = prefix;
    line += text;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::lock_guard lock(state().mutex);
    state().captured.push_back(std::move(line));
}

bool firstTime(const void* who, std::string_view file) {
    std::lock_guard lock(state().mutex);
    // Storing the object's address and a hash of the name avoids building a string on each drawn
    // frame.
    std::pair<const void*, size_t> key{who, std::hash<std::string_view>()(file)};
    if (state().warned.count(key)) return false;
    state().warned.insert(key);
    return true;
}

void forgetWarnings() {
    std::lock_guard lock(state().mutex);
    state().warned.clear();
}

std::vector<std::string> takeNotices() {
    std::lock_guard lock(state().mutex);
    return std::exchange(state().captured, {});
}

void setContentFolder(std::filesystem::path projectFolder) { state().contentFolder = std::move(projectFolder); }

std::filesystem::path findContentFile(std::string_view name, std::string_view what, std::string& problem, bool picture) {
    const std::filesystem::path& folder = state().contentFolder;
    if (name.empty()) {
        problem = "not found";
        return {};
    }
    try {
        auto file = content::find(folder.empty() ? std::filesystem::path(".") : folder, name, what,
                                  picture ? content::Kind::Picture : content::Kind::File);
        // `problem` is written only on failure, so callers should go by the empty path.
        if (file.empty()) problem = "not found";
        return file;
    } catch (const content::NameError&) {
        problem = "refused: it " + std::string(content::rule());
        return {};
    }
}

}  // namespace zav::desktop
