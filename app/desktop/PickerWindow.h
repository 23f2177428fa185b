#pragma once
// The desktop's file picker: a file list drawn over the game in the window (Dear ImGui).
// Folders to walk into and up, the files the request's types allow, several picked at
// once; "Open" (or Return) answers with the picked paths, "Cancel", Escape or the
// controller's B cancels. The game goes on meanwhile but gets no keys, clicks or touches
// while the list is open. The answer reaches the game through the file picker, in a later
// frame. It starts in the user's music folder (or home), and then where it was last left.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picker/FilePicker.h"

namespace zav::desktop {

// Natural order for names: case and the accents of Latin letters are ignored, runs of
// digits compare by their value ("faixa 2" before "faixa 10"); names equal that way fall
// back to their bytes.
bool naturalLess(std::string_view a, std::string_view b);

// Where the picker first opens: the music folder named in the user's folder settings
// (XDG_MUSIC_DIR in CONFIG/user-dirs.dirs, CONFIG being `configHome`, else HOME/.config),
// else HOME/Music, else `home`, else "/". Only the folders that exist count.
std::filesystem::path startFolder(const std::string& home, const std::string& configHome);
// The same from the environment ($HOME, or the account's home; $XDG_CONFIG_HOME).
std::filesystem::path startFolder();

// One folder's list, without a window: its subfolders, then the files the types allow
// (a hidden name, starting with '.', is left out; so is anything not a folder or a regular
// file, such as a FIFO named "x.mp3"). Links count as what they point to.
class FileList {
public:
    struct Entry {
        std::string name;   // the file name's bytes
        std::string shown;  // as drawn: a folder ends in '/'
        bool folder = false;
    };

    explicit FileList(std::vector<std::string> types = {"audio/*"}) : types_(std::move(types)) {}

    // Lists `folder` (made absolute); false when it cannot be read: the list is then empty,
    // `error()` says why, and the folder is still the current one (so that up() works).
    // The selection is cleared.
    bool open(const std::filesystem::path& folder);
    bool enter(size_t index);  // a folder entry: opens it
    bool canGoUp() const { return folder_.has_relative_path(); }
    bool up();                 // opens the parent folder

    const std::filesystem::path& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::string& error() const { return error_; }
    size_t fileCount() const { return entries_.size() - folders_; }

    // A file entry clicked: with `multiple`, a click turns the file's mark on or off and
    // `range` (Shift) marks every file from the last clicked one; without, only this one.
    void click(size_t index, bool range = false);
    void selectAll();
    bool selected(size_t index) const { return index < selected_.size() && selected_[index]; }
    size_t selectedCount() const { return selectedCount_; }
    // The marked files' full paths, in list order.
    std::vector<std::string> selectedPaths() const;

    bool multiple = true;

private:
    std::vector<std::string> types_;
    std::filesystem::path folder_;
    std::vector<Entry> entries_;
    std::vector<bool> selected_;
    size_t folders_ = 0;
    size_t selectedCount_ = 0;
    size_t anchor_ = SIZE_MAX;
    std::string error_;
};

// The view the desktop installs in the world's file picker (see App.cpp). One request is
// shown at a time: a new one cancels the one still open. When nobody waits for the answer
// any more (the asker is gone), the window closes by itself.
class PickerWindow : public picker::PickerView {
public:
    void show(std::shared_ptr<picker::PickRequest> request) override;
    // Open while a request waits for its person and someone still waits for the answer.
    bool isOpen() const { return request_ && !request_->answered && request_.use_count() > 1; }

    // An event of the window, before the game sees it: true when the picker took it. While
    // open it takes presses, motion, wheel and text; releases go on to the game as well, so
    // that nothing stays held there.
    bool handle(const SDL_Event& event, float pixelsPerPoint);
    // Draws the window inside the frame's ImGui frame, for a display of `width` x `height`
    // pixels, and carries out what was clicked.
    void draw(int width, int height);

    // What the buttons do.
    void confirm();  // nothing when no file is marked
    void cancel();

    FileList& list() { return list_; }

    // What the person does with it, for a recording: a request shown to them, and the
    // answer they gave (a cancel too, also that of an older request a newer one replaced).
    std::function<void()> onShown;
    std::function<void(const picker::Answer&)> onAnswered;
    // Where the last drawn frame put its controls, drawable pixels from the top left
    // (tests click there): the first row's centre and the distance between rows, the buttons.
    struct Spots {
        float rowX = 0, firstRowY = 0, rowPitch = 0;
        float openX = 0, openY = 0, cancelX = 0, cancelY = 0;
    };
    const Spots& spots() const { return spots_; }

private:
    void answer(picker::Answer answer);

    std::shared_ptr<picker::PickRequest> request_;
    FileList list_;
    Spots spots_;
    std::filesystem::path lastFolder_;
    bool justOpened_ = false;
    bool scrollTop_ = false;
    bool releaseInput_ = false;  // ImGui's mouse state to clear once the window is gone
    float mouse_[2] = {-1, -1};  // the pointer, drawable pixels
    bool downThisFrame_[3] = {false, false, false};
    bool upPending_[3] = {false, false, false};
};

}  // namespace zav::desktop
