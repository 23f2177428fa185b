/*
 * Lists a folder's files in natural order and lets the person pick from them in an ImGui window.
 * show() takes a request and fills list_, handle() turns SDL events into ImGui input or direct
 * commands, and draw() builds the window and then carries out its clicks. Both confirming and
 * cancelling end in answer(), which fills in the request, lets go of it and remembers the folder
 * for next time. Mouse releases and the clearing of ImGui's mouse state are put off through flags
 * that draw() settles, so draw() has to run each frame, also after the window has closed. FileList
 * keeps its marks in a vector parallel to its entries, folders first.
 */
#include "app/desktop/PickerWindow.h"

#include <imgui.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <fstream>

namespace zav::desktop {

namespace fs = std::filesystem;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The letter at s[i] for ordering, and its length in bytes: ASCII in lower case, the
// accented Latin letters (UTF-8 U+00C0 to U+00FF) as their plain letter, so that "Álbum"
// sorts with "album"; anything else after the plain letters, byte by byte.
int letter(std::string_view s, size_t i, size_t& length) {
    // Indexed by the second UTF-8 byte less 0x80: "é" is C3 A9, so entry 41, 'e'. '_' marks
    // characters with no plain letter here, which fall through to the byte order below.
    static constexpr char kPlain[] = "aaaaaaaceeeeiiiidnooooo_ouuuuy_saaaaaaaceeeeiiiidnooooo_ouuuuy_y";
    const auto c = static_cast<unsigned char>(s[i]);
    length = 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c == 0xC3 && i + 1 < s.size()) {
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (d >= 0x80 && d <= 0xBF && kPlain[d - 0x80] != '_') {
            length = 2;
            return kPlain[d - 0x80];
        }
    }
    // Bytes from 0x80 up become 0x180 or more, after all of ASCII.
    return c < 0x80 ? c : 0x100 + c;
}

// Negative, zero or positive, like a string compare. Zero does not mean equal bytes: "Album 07"
// and "album 7" compare as 0.
int naturalCompare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Leading zeros are skipped, then the longer run of digits is the larger number, and
            // runs of equal length compare as text. No number is ever built, so a long run cannot
            // overflow. "2" against "10" is settled by lengths 1 and 2.
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0) return c;
            i = ei;
            j = ej;
            continue;
        }
        size_t la = 0, lb = 0;
        const int ca = letter(a, i, la), cb = letter(b, j, lb);
        if (ca != cb) return ca < cb ? -1 : 1;
        i += la;
        j += lb;
    }
    // One name is the start of the other, or equal to it: the shorter comes first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Absolute and lexically normal, with no trailing '/' but for the root.
fs::path clean(fs::path p) {
    p = p.lexically_normal();
    // "/music/" has an empty last part, and its parent_path() is "/music". Left as it was, going
    // up from it would only remove the slash. The root has no relative path and is kept.
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

// With an error code nothing is thrown for a missing or unreadable path; it just counts as no
// folder.
bool isFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// A relative or empty $HOME is passed over for the account's entry, and "/" is the last resort, so
// the result is an absolute path.
std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return "/";
}

// XDG_MUSIC_DIR from a user-dirs.dirs file: `XDG_MUSIC_DIR="$HOME/Music"` or an absolute
// path in quotes, backslash escaping the next byte. Nothing is expanded but a leading $HOME.
fs::path musicFolderSetting(const fs::path& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    fs::path found;
    while (std::getline(in, line)) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line.compare(p, 13, "XDG_MUSIC_DIR") != 0) continue;
        p = line.find_first_not_of(" \t", p + 13);
        // This also turns away longer names that merely begin with XDG_MUSIC_DIR.
        if (p == std::string::npos || line[p] != '=') continue;
        p = line.find_first_not_of(" \t", p + 1);
        if (p == std::string::npos || line[p] != '"') continue;
        std::string value;
        bool closed = false;
        for (++p; p < line.size(); ++p) {
            if (line[p] == '\\' && p + 1 < line.size()) value += line[++p];
            else if (line[p] == '"') {
                closed = true;
                break;
            } else value += line[p];
        }
        if (!closed) continue;
        // Six characters go, the slash included, because joining an absolute path would replace
        // `home`: "$HOME/Music" leaves "Music". For a bare "$HOME" the min keeps substr() within
        // the string.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) found = fs::path(home) / value.substr(std::min<size_t>(6, value.size()));
        else if (!value.empty() && value[0] == '/') found = value;
    }
    return found;
}

}  // namespace

// The byte order breaks ties, so names that differ at all have a fixed order: "007" comes before
// "7".
bool naturalLess(std::string_view a, std::string_view b) {
    int c = naturalCompare(a, b);
    return c != 0 ? c < 0 : a < b;
}

fs::path startFolder(const std::string& home, const std::string& configHome) {
    fs::path config = !configHome.empty() && configHome[0] == '/' ? fs::path(configHome) : fs::path(home) / ".config";
    // Tried in this order. An empty setting is not absolute and so is skipped.
    for (const fs::path& p : {musicFolderSetting(config / "user-dirs.dirs", home), fs::path(home) / "Music", fs::path(home)})
        if (p.is_absolute() && isFolder(p)) return clean(p);
    return "/";
}

fs::path startFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return startFolder(homeFolder(), config ? config : "");
}

bool FileList::open(const fs::path& folder) {
    std::error_code ec;
    // A failure here is not checked, as opening the directory below reports its own error.
    fs::path at = folder.is_absolute() ? folder : fs::absolute(folder, ec);
    // Set before the folder is read, so a failed open still has a place to go up from.
    folder_ = clean(at);
    entries_.clear();
    selected_.clear();
    folders_ = selectedCount_ = 0;
    // SIZE_MAX is past the end of any list, so a Shift click has no range to extend until a file
    // has been clicked.
    anchor_ = SIZE_MAX;
    error_.clear();

    fs::directory_iterator it(folder_, ec), end;
    if (ec) {
        error_ = ec.message();
        return false;
    }
    // An error while advancing ends the walk. The entries read so far stay in the list, but error_
    // is set and the result is false.
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code sec;
        fs::file_status st = it->status(sec);  // through links
        if (sec) continue;                     // a dangling link, or gone since
        if (fs::is_directory(st)) {
            entries_.push_back({name, name + "/", true});
            ++folders_;
        } else if (fs::is_regular_file(st) && picker::FilePicker::allows(types_, name)) {
            entries_.push_back({name, name, false});
        }
    }
    if (ec) error_ = ec.message();
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        // Folders first: selectAll() counts on files starting at index folders_.
        if (a.folder != b.folder) return a.folder;
        return naturalLess(a.name, b.name);
    });
    // One mark per entry, sized only now that the list is complete.
    selected_.assign(entries_.size(), false);
    return error_.empty();
}

bool FileList::enter(size_t index) {
    if (index >= entries_.size() || !entries_[index].folder) return false;
    return open(folder_ / entries_[index].name);
}

bool FileList::up() {
    if (!canGoUp()) return false;
    return open(folder_.parent_path());
}

void FileList::click(size_t index, bool range) {
    if (index >= entries_.size() || entries_[index].folder) return;
    if (!multiple) {
        selected_.assign(entries_.size(), false);
        selected_[index] = true;
    } else if (range && anchor_ < entries_.size()) {
        // The range works in either direction and only adds marks. The clicked row then becomes
        // the anchor for the next range.
        for (size_t i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i)
            if (!entries_[i].folder) selected_[i] = true;
    } else {
        selected_[index] = !selected_[index];
    }
    anchor_ = index;
    selectedCount_ = static_cast<size_t>(std::count(selected_.begin(), selected_.end(), true));
}

void FileList::selectAll() {
    if (!multiple) return;
    for (size_t i = folders_; i < entries_.size(); ++i) selected_[i] = true;
    selectedCount_ = fileCount();
}

std::vector<std::string> FileList::selectedPaths() const {
    std::vector<std::string> out;
    out.reserve(selectedCount_);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (selected_[i]) out.push_back((folder_ / entries_[i].name).string());
    return out;
}

// ---- the window ----

void PickerWindow::show(std::shared_ptr<picker::PickRequest> request) {
    // This must come before list_ is replaced: answer() saves the old list's folder, and the new
    // request opens there.
    if (isOpen()) answer(std::nullopt);  // one at a time: the older request is cancelled
    request_ = std::move(request);
    list_ = FileList(request_->types);
    list_.multiple = request_->multiple;
    // The last folder may have been removed meanwhile, so it is checked again.
    list_.open(isFolder(lastFolder_) ? lastFolder_ : startFolder());
    justOpened_ = true;
    if (onShown) onShown();
}

// Needs a request in request_; the callers check isOpen() first.
void PickerWindow::answer(picker::Answer answer) {
    if (onAnswered) onAnswered(answer);
    // The callback above has to see the answer before it is moved away. The answer is stored
    // before `answered` is set, so whoever sees the flag finds the answer in place.
    request_->answer = std::move(answer);
    request_->answered = true;
    request_.reset();
    lastFolder_ = list_.folder();
    releaseInput_ = true;
}

void PickerWindow::confirm() {
    if (isOpen() && list_.selectedCount() > 0) answer(list_.selectedPaths());
}

void PickerWindow::cancel() {
    if (isOpen()) answer(std::nullopt);
}

bool PickerWindow::handle(const SDL_Event& e, float ppp) {
    auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
    // The pointer is tracked while closed too, so that draw() knows where it is when the window
    // opens. SDL's coordinates are scaled to drawable pixels.
    if (e.type == SDL_MOUSEMOTION) {
        mouse_[0] = static_cast<float>(e.motion.x) * ppp;
        mouse_[1] = static_cast<float>(e.motion.y) * ppp;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        mouse_[0] = static_cast<float>(e.button.x) * ppp;
        mouse_[1] = static_cast<float>(e.button.y) * ppp;
    }
    if (!isOpen()) return false;
    // Without an ImGui context the input is still kept from the game, and the keys still work.
    ImGuiIO* io = ImGui::GetCurrentContext() ? &ImGui::GetIO() : nullptr;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (io) io->MousePos = ImVec2(mouse_[0], mouse_[1]);
            return true;
        case SDL_MOUSEBUTTONDOWN: {
            int b = button(e.button.button);
            if (io) io->MousePos = ImVec2(mouse_[0], mouse_[1]);
            if (io && b >= 0) {
                io->MouseDown[b] = true;
                downThisFrame_[b] = true;
                // A new press cancels a release still waiting from the same frame, or the button
                // would be let go while held.
                upPending_[b] = false;
            }
            return true;
        }
        case SDL_MOUSEBUTTONUP: {
            // ImGui reads the buttons once a frame: a press and release within one frame
            // would be no click, so the release waits for the next frame.
            int b = button(e.button.button);
            if (io && b >= 0) {
                if (downThisFrame_[b]) upPending_[b] = true;
                else io->MouseDown[b] = false;
            }
            return false;
        }
        case SDL_MOUSEWHEEL:
            if (io) {
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                // Added up, since several wheel events may arrive within one frame.
                io->MouseWheel += flip * static_cast<float>(e.wheel.y);
                io->MouseWheelH += flip * static_cast<float>(e.wheel.x);
            }
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (io) {
                // Read on press and release alike; draw() uses KeyShift for range clicks.
                io->KeyShift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                io->KeyCtrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            }
            if (e.type == SDL_KEYUP) return false;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_ESCAPE: cancel(); break;
                case SDL_SCANCODE_RETURN:
                case SDL_SCANCODE_KP_ENTER: confirm(); break;
                case SDL_SCANCODE_BACKSPACE: list_.up(); scrollTop_ = true; break;
                default: break;
            }
            // Still taken when the key has just closed the window, so the game does not see that
            // Escape or Return.
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) cancel();
            return true;
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;  // a touch reaches the list as the mouse SDL makes of it
        default: return false;
    }
}

void PickerWindow::draw(int width, int height) {
    ImGuiIO& io = ImGui::GetIO();
    if (!isOpen()) {
        if (request_) {  // nobody waits for this answer any more
            lastFolder_ = list_.folder();
            request_.reset();
            releaseInput_ = true;
        }
        // Done once after closing: the pointer goes to ImGui's "no mouse" position and the buttons
        // are let go, so nothing in ImGui stays hovered or held.
        if (releaseInput_) {
            releaseInput_ = false;
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            for (bool& down : io.MouseDown) down = false;
        }
        return;
    }
    if (justOpened_) {
        justOpened_ = false;
        scrollTop_ = true;
        // Motion while closed was not passed to ImGui, so its pointer is set here, and presses
        // from before the opening are forgotten.
        io.MousePos = ImVec2(mouse_[0], mouse_[1]);
        for (bool& down : io.MouseDown) down = false;
        for (int b = 0; b < 3; ++b) downThisFrame_[b] = upPending_[b] = false;
        ImGui::SetNextWindowFocus();
    }
    // ImGui has already read the buttons for this frame, so a waiting release written now is seen
    // in the next one.
    for (int b = 0; b < 3; ++b) {
        if (upPending_[b]) io.MouseDown[b] = false;
        upPending_[b] = downThisFrame_[b] = false;
    }

    const float w = static_cast<float>(width), h = static_cast<float>(height);
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(0, 0, 0, 110));
    const float textSize = std::clamp(h / 34.0f, 13.0f, 40.0f);
    // At 1920 x 1020 the text is 30 pixels and the width 1152, 60% of the display. At 800 x 1020
    // that share is only 480, so 30 text heights (900) are asked for and cut to 752, 94%.
    ImVec2 size(std::min(w * 0.94f, std::max(w * 0.6f, textSize * 30)), h * 0.84f);
    ImGui::SetNextWindowPos(ImVec2(w * 0.5f, h * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(1.0f);
    // ImGui takes the window's identity from "###picker" on, so both titles name the same window.
    const char* title = list_.multiple ? "Choose files###picker" : "Choose a file###picker";
    ImGui::Begin(title, nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(textSize / ImGui::GetFont()->FontSize);

    // Clicks are only noted while drawing and carried out after End(). Opening a folder rebuilds
    // the entries that the row loop is still reading.
    bool goUp = false, goHome = false, doCancel = false, doConfirm = false, doAll = false;
    size_t clicked = SIZE_MAX;
    ImGui::BeginDisabled(!list_.canGoUp());
    goUp = ImGui::Button("Up");
    ImGui::EndDisabled();
    ImGui::SameLine();
    goHome = ImGui::Button("Home");
    ImGui::SameLine();
    ImGui::TextUnformatted(list_.folder().c_str());
    if (!list_.error().empty()) ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1), "This folder cannot be read: %s", list_.error().c_str());

    const ImGuiStyle& style = ImGui::GetStyle();
    // The negative height leaves room below the list for the row of buttons.
    ImGui::BeginChild("##files", ImVec2(0, -(ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y)), true);
    // Inside the child, because SetScrollY() acts on the current window.
    if (scrollTop_) {
        ImGui::SetScrollY(0);
        scrollTop_ = false;
    }
    const auto& entries = list_.entries();
    if (entries.empty() && list_.error().empty()) ImGui::TextDisabled("No folders or audio files here.");
    const ImU32 folderColour = IM_COL32(140, 190, 255, 255), fileColour = ImGui::GetColorU32(ImGuiCol_Text);
    // Only the rows in view are built, which keeps a long folder cheap to draw.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(entries.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const FileList::Entry& e = entries[static_cast<size_t>(i)];
            // The rows share one label, so the index is what tells them apart.
            ImGui::PushID(i);
            // The name is drawn apart from the row's label: a file name may hold "##" or '%'.
            if (ImGui::Selectable("##row", list_.selected(static_cast<size_t>(i)))) clicked = static_cast<size_t>(i);
            ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            // A row that is not built this frame leaves its spot as last measured.
            if (i == 0) {
                spots_.rowX = (a.x + b.x) * 0.5f;
                spots_.firstRowY = (a.y + b.y) * 0.5f;
            } else if (i == 1) {
                spots_.rowPitch = (a.y + b.y) * 0.5f - spots_.firstRowY;
            }
            // A name too long for the row is cut at its edge.
            ImVec4 clip(a.x, a.y, b.x, b.y);
            ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), a, e.folder ? folderColour : fileColour, e.shown.c_str(),
                                                nullptr, 0, &clip);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();

    if (list_.multiple) {
        ImGui::Text("%zu of %zu selected", list_.selectedCount(), list_.fileCount());
        ImGui::SameLine();
        ImGui::BeginDisabled(list_.fileCount() == 0);
        doAll = ImGui::Button("All");
        ImGui::EndDisabled();
    } else {
        ImGui::Text("%s", list_.selectedCount() ? "1 selected" : "none selected");
    }
    // Two labels, padding on both sides of each, and one gap: labels of 50 and 40 with padding 4
    // and spacing 8 need 114 pixels. The pair is then set against the right edge.
    const float buttons = ImGui::CalcTextSize("Cancel").x + ImGui::CalcTextSize("Open").x + 4 * style.FramePadding.x + style.ItemSpacing.x;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - buttons));
    // Measures the item drawn last, so it has to follow its button directly.
    auto centre = [](float& x, float& y) {
        x = (ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) * 0.5f;
        y = (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f;
    };
    doCancel = ImGui::Button("Cancel");
    centre(spots_.cancelX, spots_.cancelY);
    ImGui::SameLine();
    ImGui::BeginDisabled(list_.selectedCount() == 0);
    doConfirm = ImGui::Button("Open");
    centre(spots_.openX, spots_.openY);
    ImGui::EndDisabled();
    ImGui::End();

    // First, while the index still belongs to the list that was drawn; the actions below may
    // replace it.
    if (clicked != SIZE_MAX) {
        if (entries[clicked].folder) {
            list_.enter(clicked);
            scrollTop_ = true;
        } else {
            list_.click(clicked, io.KeyShift);
        }
    }
    if (goUp) list_.up();
    if (goHome) list_.open(homeFolder());
    if (goUp || goHome) scrollTop_ = true;
    if (doAll) list_.selectAll();
    // cancel() lets go of the request, so a confirm() after it would find nothing open and do
    // nothing.
    if (doCancel) cancel();
    if (doConfirm) confirm();
}

}  // namespace zav::desktop
