/*
 * Vets a web address, then records it or hands it to a separate program. open() runs refusal()
 * first, so an address that fails a check reaches neither the opener nor the list. Mode, opener
 * and list sit in one State without a lock, so callers must share a thread. In both modes an
 * accepted address ends up in the list, while a failed launch leaves it out.
 */
#include "platform/browser/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace zav::browser {

namespace {
constexpr size_t kMaxLength = 2000;

struct State {
    Mode mode = Mode::Record;
    std::string opener = "xdg-open";
    std::vector<std::string> opened;
};
State& state() {
    static State s;
    return s;
}

// Only `s` is folded to lower case, so `prefix` must be given in lower case. The cast matters
// because std::tolower is undefined for negative char values.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The address as it can be shown in one log line: control bytes escaped, a long one cut.
std::string shown(std::string_view address) {
    std::string out;
    constexpr size_t kShown = 200;
    for (size_t i = 0; i < address.size() && i < kShown; ++i) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            // High half first, then low: byte 0x1b gives hex[1] and hex[11], shown as \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (address.size() > kShown) out += "...";
    return out;
}
}  // namespace

// Each reason is worded to follow a colon in open()'s log line, which adds the full stop. The
// length test comes before the loop, so at most 2000 bytes are scanned.
std::optional<std::string> refusal(std::string_view a) {
    if (a.empty()) return "it is empty";
    if (a.size() > kMaxLength) return "it is longer than 2000 bytes";
    if (a.front() == '-') return "it starts with '-'";
    for (unsigned char c : a) {
        if (c == 0) return "it holds a NUL byte";
        if (c == ' ') return "it holds a space";
        if (c < 0x20 || c == 0x7f) return "it holds a control character";
    }
    size_t rest;
    if (startsWithNoCase(a, "https://")) rest = 8;
    else if (startsWithNoCase(a, "http://")) rest = 7;
    else return "only https:// and http:// addresses are opened";
    std::string_view authority = a.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // After the scheme, `u@h:80/x` is cut to `u@h:80`, then to `h:80`, and the host is `h`. Taking
    // the last '@' keeps user data from passing as the host.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // A bracketed host has colons of its own, so it ends at ']' instead: `[::1]:80` gives `[::1]`.
    // Without a closing bracket the host becomes empty and is refused.
    if (!host.empty() && host.front() == '[') host = host.substr(0, host.find(']') == std::string_view::npos ? 0 : host.find(']') + 1);
    else host = host.substr(0, host.find(':'));
    if (host.empty() || host == "[]") return "it has no host";
    return std::nullopt;
}

bool open(std::string_view address) {
    if (auto why = refusal(address)) {
        log::error("Browser: refused to open \"" + shown(address) + "\": " + *why + ".");
        return false;
    }
    State& s = state();
    std::string text(address);
    if (s.mode == Mode::Launch) {
        // An argument list, never a shell: the address is one argument and means nothing else.
        std::string program = s.opener;
        char* argv[] = {program.data(), text.data(), nullptr};
        pid_t pid = 0;
        // The error comes back as the return value, not in errno, hence strerror(rc).
        int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
        if (rc != 0) {
            log::error("Browser: could not start " + program + " for \"" + shown(address) + "\": " + std::strerror(rc) + ".");
            return false;
        }
        // Not waited for by the game; a thread of its own reaps it when it ends.
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt the wait, so EINTR tries again; any other error ends the
            // thread.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    s.opened.push_back(std::move(text));
    return true;
}

void setMode(Mode mode) { state().mode = mode; }
Mode mode() { return state().mode; }
void setOpener(std::string program) { state().opener = std::move(program); }
// This is the live list, so a later open() or clearOpened() changes what the caller holds.
const std::vector<std::string>& opened() { return state().opened; }
void clearOpened() { state().opened.clear(); }

}  // namespace zav::browser
