#pragma once
// Names of content files (scenes of the project, templates, clips, textures, sprites, meshes,
// animation graphs) are relative names of plain parts, so that a name can only ever mean a
// file inside the project's content folder: no absolute path, no "." or ".." part, no empty
// part, and only letters, digits, spaces, '_', '-', '.' and '/'.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zav::content {

class NameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True for a name that stays inside the folder it is taken from.
bool plainName(std::string_view name);

// `folder / name` for a plain name; otherwise throws NameError, whose text names the file
// and its kind: `what` is "template", "clip", ...
std::filesystem::path resolve(const std::filesystem::path& folder, std::string_view name, std::string_view what);

// The existing file a name stands for, or an empty path when there is none; throws NameError
// for a name that is not plain. Pictures (textures, sprites) may leave out ".png" and the
// "textures/" folder: "rua" finds rua, rua.png, textures/rua or textures/rua.png, in that order.
enum class Kind { File, Picture };
std::filesystem::path find(const std::filesystem::path& folder, std::string_view name, std::string_view what, Kind kind = Kind::File);

// The content folder of the project loaded last (Project::load sets it; "content" before
// any). Content kinds that have no project at hand when a field is read (weather presets)
// take their folder from it, so a run started from another working folder finds its files.
const std::filesystem::path& folder();
void setFolder(std::filesystem::path folder);
// The rule, for messages: "must be a relative name inside the content folder, ...".
std::string_view rule();
// The reason a name is refused, for messages: `clip "../x.wav" must be a relative name ...`.
std::string refusal(std::string_view name, std::string_view what);

}  // namespace zav::content
