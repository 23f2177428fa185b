/*
 * Turns the names that content gives its files into paths below a folder. A name is judged as
 * plain text first, so a refused one throws before the disk is looked at; finding a file is that
 * same step followed by a search on disk. The default folder is one value for the whole process,
 * and setting it changes what later callers get.
 */
#include "engine/scene/ContentFiles.h"

#include <system_error>

namespace zav::content {

namespace {
std::filesystem::path& projectFolder() {
    static std::filesystem::path folder = "content";
    return folder;
}
}  // namespace

const std::filesystem::path& folder() { return projectFolder(); }
void setFolder(std::filesystem::path folder) { projectFolder() = std::move(folder); }

bool plainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    // "a/b" gives the parts at 0 and 2, then start becomes 4, past the size of 3, and the loop
    // ends. "a//b" gives an empty part and is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                      c == ' ' || c == '.';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

std::string_view rule() {
    return "must be a relative name inside the content folder, of letters, digits, spaces, '_', '-', '.' and '/' (no \"..\" part)";
}

std::string refusal(std::string_view name, std::string_view what) {
    std::string shown;
    for (char c : name) {
        // A NUL would end the message early for whoever reads it through what().
        if (c == '\0') shown += "\\0";
        else shown += c;
    }
    return std::string(what) + " name \"" + shown + "\" " + std::string(rule());
}

std::filesystem::path resolve(const std::filesystem::path& folder, std::string_view name, std::string_view what) {
    if (!plainName(name)) throw NameError(refusal(name, what));
    return folder / std::filesystem::path(std::string(name));
}

std::filesystem::path find(const std::filesystem::path& folder, std::string_view name, std::string_view what, Kind kind) {
    std::filesystem::path given = resolve(folder, name, what);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as not a file instead of
    // throwing.
    auto isFile = [&](const std::filesystem::path& p) { return std::filesystem::is_regular_file(p, ec); };
    if (isFile(given)) return given;
    if (kind == Kind::Picture) {
        std::string n(name);
        for (const std::string& candidate : {n + ".png", "textures/" + n, "textures/" + n + ".png"})
            if (isFile(folder / candidate)) return folder / candidate;
    }
    return {};
}

}  // namespace zav::content
