/*
 * Turns script text into checked commands and serves the frame deltas they set. parseScript cuts
 * the text into lines, and parseLine reads the timing of each one that is not blank, then hands
 * the remaining tokens to parseCommand. Helpers report a problem by throwing a LineError without a
 * place; parseScript catches it and adds the file and line number. Component types, operations and
 * fields are checked against the Registry while parsing, so the types must be registered before a
 * script is read. DeltaSchedule later picks out the delta lines for the frame loop.
 */
#include "app/cli/Script.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Registry.h"
#include "engine/io/Files.h"

namespace zav::cli {

namespace {

// The text has its quotes and escapes already resolved, so it cannot be used to find its place in
// the line; end serves for that.
struct Token {
    std::string text;
    size_t end = 0;  // offset just past the token in the line
};

struct LineError {
    std::string what;
};

[[noreturn]] void bad(std::string what) { throw LineError{std::move(what)}; }

// The carriage return counts as a blank, so files with CRLF line ends read like the others.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line without its comment: '#' at the start or after a blank, outside quotes.
std::string_view stripComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // An escaped character is skipped inside quotes, so the \" in "a\" # b" does not close the
        // text and the # stays part of it.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '#' && (i == 0 || isSpace(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Splits at blanks, except inside a token that begins with a quote: "Rig 1/Hand" is one token, and
// "" is an empty token. A quote in the middle of an unquoted token is an ordinary character.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size()) break;
        Token t;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash keeps the next character as it stands, so \" gives a quote and \n
                // gives the letter n, not a line break.
                if (c == '\\' && i < line.size()) {
                    t.text += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += c;
                }
            }
            if (!closed) bad("a quoted text is not closed");
        } else {
            while (i < line.size() && !isSpace(line[i])) t.text += line[i++];
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    return out;
}

// The whole text must be used up, so "1.5s" is refused. from_chars also reads "inf" and "nan",
// which the finite test turns away.
double number(const std::string& s, const char* what) {
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || !std::isfinite(v)) bad(std::string(what) + " must be a number, got \"" + s + "\"");
    return v;
}

// A position or a motion in pixels: a float, and far inside its range.
float pixels(const std::string& s, const char* what) {
    double v = number(s, what);
    if (std::fabs(v) > 1e6) bad(std::string(what) + " must be from -1000000 to 1000000 pixels, got " + s);
    return static_cast<float>(v);
}

// Counts the tokens from index from on. It must not exceed t.size(), or the unsigned subtraction
// would wrap; parseCommand passes one past a valid index at most.
void expectCount(const std::vector<Token>& t, size_t from, size_t n, const char* usage) {
    if (t.size() - from != n) bad(std::string("usage: ") + usage);
}

// "ManagerCoin.AdicionarZavAzer" -> {"ManagerCoin", "AdicionarZavAzer"}.
std::pair<std::string, std::string> typeAndMember(const std::string& s, const char* usage) {
    // The split is at the first dot, so "A.b.c" gives "A" and "b.c", which lets print name a
    // nested field. An empty part on either side of the dot is refused.
    size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) bad(std::string("expected TYPE.NAME, got \"") + s + "\" (usage: " + usage + ")");
    return {s.substr(0, dot), s.substr(dot + 1)};
}

// Reads the command whose word is t[at]. The line must be the same text the tokens were cut from,
// because the argument of call is sliced out of it by token offset. Fields a command does not use
// keep their defaults.
ScriptCommand parseCommand(const std::vector<Token>& t, size_t at, std::string_view line) {
    ScriptCommand c;
    if (at >= t.size()) bad("a command is missing after the time");
    const std::string& word = t[at].text;
    size_t args = at + 1;
    if (word == "key") {
        expectCount(t, args, 2, "key down|up NAME");
        if (t[args].text == "down") c.kind = CommandKind::KeyDown;
        else if (t[args].text == "up") c.kind = CommandKind::KeyUp;
        else bad("expected key down or key up, got \"key " + t[args].text + "\"");
        c.name = t[args + 1].text;
    } else if (word == "axis") {
        expectCount(t, args, 2, "axis NAME VALUE");
        c.kind = CommandKind::Axis;
        c.name = t[args].text;
        double v = number(t[args + 1].text, "the axis value");
        if (v < -1 || v > 1) bad("an axis value lies between -1 and 1, got " + t[args + 1].text);
        c.value = static_cast<float>(v);
    } else if (word == "click") {
        expectCount(t, args, 1, "click PATH");
        c.kind = CommandKind::Click;
        c.path = t[args].text;
    } else if (word == "pointer") {
        expectCount(t, args, 2, "pointer down|up PATH");
        if (t[args].text == "down") c.kind = CommandKind::PointerDown;
        else if (t[args].text == "up") c.kind = CommandKind::PointerUp;
        else bad("expected pointer down or pointer up, got \"pointer " + t[args].text + "\"");
        c.path = t[args + 1].text;
    } else if (word == "touch") {
        // Three arguments are a phase and a position; five add the motion. Without the last two,
        // c.delta is left as it was constructed.
        size_t n = t.size() - args;
        if (n != 3 && n != 5) bad("usage: touch began|moved|ended|cancelled X Y [DX DY]");
        const std::string& ph = t[args].text;
        if (ph == "began") c.phase = TouchPhase::Began;
        else if (ph == "moved") c.phase = TouchPhase::Moved;
        else if (ph == "ended") c.phase = TouchPhase::Ended;
        else if (ph == "cancelled") c.phase = TouchPhase::Cancelled;
        else bad("a touch phase is began, moved, ended or cancelled, got \"" + ph + "\"");
        c.kind = CommandKind::Touch;
        c.position = {pixels(t[args + 1].text, "X"), pixels(t[args + 2].text, "Y")};
        if (n == 5) c.delta = {pixels(t[args + 3].text, "DX"), pixels(t[args + 4].text, "DY")};
    } else if (word == "mouse") {
        expectCount(t, args, 2, "mouse DX DY");
        c.kind = CommandKind::Mouse;
        c.position = {pixels(t[args].text, "DX"), pixels(t[args + 1].text, "DY")};
    } else if (word == "call") {
        const char* usage = "call PATH TYPE.OPERATION [ARG]";
        if (t.size() - args < 2) bad(std::string("usage: ") + usage);
        c.kind = CommandKind::Call;
        c.path = t[args].text;
        std::tie(c.name, c.member) = typeAndMember(t[args + 1].text, usage);
        // SceneObject is handled apart from the Registry, with its two operations listed here. A
        // new one must be added to both the test and the message.
        if (c.name == "SceneObject") {
            if (c.member != "setActive" && c.member != "destroy") bad("SceneObject has no operation \"" + c.member + "\" (setActive, destroy)");
        } else {
            const TypeInfo* type = Registry::get().find(c.name);
            if (!type || type->isRecord) bad("unknown component type \"" + c.name + "\"");
            if (!type->op(c.member)) bad(c.name + " has no operation \"" + c.member + "\"");
        }
        if (t.size() - args > 2) {
            // The argument is taken from the line and not from the tokens, which would have lost
            // its quotes and split it at blanks. For "call Wallet T.op [1, 2]" the rest is "[1,
            // 2]" once trimmed.
            std::string_view rest = line.substr(t[args + 1].end);
            while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
            while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
            // JSON when it reads as JSON (50, true, [1, 2], "a b"), otherwise the text as written.
            c.arg = nlohmann::json::parse(rest, nullptr, false);
            // With exceptions turned off, a failed parse gives a discarded value, which is
            // replaced by the plain text.
            if (c.arg.is_discarded()) c.arg = std::string(rest);
        }
        // A missing argument is caught here as well, since c.arg is then still null.
        if (c.name == "SceneObject" && c.member == "setActive" && !c.arg.is_boolean()) bad("SceneObject.setActive needs true or false");
    } else if (word == "print") {
        const char* usage = "print PATH TYPE.FIELD, or print PATH active";
        expectCount(t, args, 2, usage);
        c.path = t[args].text;
        if (t[args + 1].text == "active") {
            c.kind = CommandKind::PrintActive;
        } else {
            c.kind = CommandKind::Print;
            std::tie(c.name, c.member) = typeAndMember(t[args + 1].text, usage);
            const TypeInfo* type = Registry::get().find(c.name);
            if (!type || type->isRecord) bad("unknown component type \"" + c.name + "\"");
            // The Registry check covers the part before the first dot: for "pos.x" it looks up
            // "pos". Deeper parts are not checked at this point.
            std::string first = c.member.substr(0, c.member.find('.'));
            if (!type->field(first)) bad(c.name + " has no field \"" + first + "\"");
        }
    } else if (word == "timescale") {
        expectCount(t, args, 1, "timescale V");
        c.kind = CommandKind::TimeScale;
        double v = number(t[args].text, "the time scale");
        if (v < 0 || v > kMaxTimeScale) bad("the time scale must be from 0 to " + formatBound(kMaxTimeScale) + ", got " + t[args].text);
        c.value = static_cast<float>(v);
    } else if (word == "pick") {
        if (t.size() - args < 1) bad("usage: pick PATH..., pick cancel or pick wait");
        c.kind = CommandKind::Pick;
        // The words wait and cancel are special when they stand alone: "pick wait b.ogg" names two
        // files. Cancel needs no flag, as it leaves both paths empty and wait false.
        if (t.size() - args == 1 && t[args].text == "wait") c.wait = true;
        else if (!(t.size() - args == 1 && t[args].text == "cancel"))
            for (size_t i = args; i < t.size(); ++i) c.paths.push_back(t[i].text);
    } else if (word == "advert") {
        if (t.size() - args != 1 || t[args].text != "close") bad("usage: advert close");
        c.kind = CommandKind::AdvertClose;
    } else if (word == "quit") {
        expectCount(t, args, 0, "quit");
        c.kind = CommandKind::Quit;
    } else if (word == "screenshot") {
        expectCount(t, args, 1, "screenshot FILE");
        c.kind = CommandKind::Screenshot;
        c.path = t[args].text;
        // A quoted empty text passes the count as one token, so it needs its own test.
        if (c.path.empty()) bad("usage: screenshot FILE");
    } else if (word == "delta") {
        expectCount(t, args, 1, "frame N delta SECONDS");
        c.kind = CommandKind::Delta;
        double v = number(t[args].text, "the frame delta");
        if (v < kMinDelta || v > kMaxDelta)
            bad("the frame delta must be from " + formatBound(kMinDelta) + " to " + formatBound(kMaxDelta) + " seconds, got " + t[args].text);
        c.value = static_cast<float>(v);
    } else {
        bad("unknown command \"" + word + "\"");
    }
    return c;
}

// The line must hold at least one token, as t[0] is read unchecked; parseScript skips blank and
// comment lines beforehand.
ScriptLine parseLine(std::string_view raw) {
    std::string_view line = stripComment(raw);
    std::vector<Token> t = tokenize(line);
    ScriptLine s;
    if (t[0].text == "at") {
        if (t.size() < 2) bad("usage: at SECONDS COMMAND");
        s.seconds = number(t[1].text, "the time after \"at\"");
        if (s.seconds < 0 || s.seconds > kMaxSeconds)
            bad("the time after \"at\" must be from 0 to " + formatBound(kMaxSeconds) + " seconds, got " + t[1].text);
    } else if (t[0].text == "frame") {
        if (t.size() < 2) bad("usage: frame N COMMAND");
        const std::string& n = t[1].text;
        auto r = std::from_chars(n.data(), n.data() + n.size(), s.frame);
        // The range is tested first so that a number too big for int64_t gets the range message
        // and not the whole-number one. "12x" and "1.5" leave characters unread and fail the next
        // test, while "-3" parses and fails the last.
        if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc{} && s.frame > kMaxFrames))
            bad("the frame after \"frame\" must be from 1 to " + std::to_string(kMaxFrames) + ", got " + n);
        if (r.ec != std::errc{} || r.ptr != n.data() + n.size()) bad("the frame after \"frame\" must be a whole number, got \"" + n + "\"");
        if (s.frame < 1) bad("frames are counted from 1, got " + n);
        s.byFrame = true;
    } else {
        bad("a line starts with \"at SECONDS\" or \"frame N\", got \"" + t[0].text + "\"");
    }
    s.command = parseCommand(t, 2, line);
    // A frame's delta is needed before the frame starts, when its game time is not yet known.
    if (s.command.kind == CommandKind::Delta && !s.byFrame) bad("a delta line is timed by frame: frame N delta SECONDS");
    return s;
}

}  // namespace

// The first bad line ends the parsing, so no partly read script is returned. Skipped lines still
// count towards the line numbers.
Script parseScript(std::string_view text, std::string_view file) {
    Script script;
    script.file = file;
    int number = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // The last line may lack a newline; the rest of the text is then removed, which ends the
        // loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++number;
        std::string_view stripped = stripComment(raw);
        bool blank = true;
        for (char c : stripped) blank = blank && isSpace(c);
        if (blank) continue;
        try {
            ScriptLine l = parseLine(raw);
            l.line = number;
            script.lines.push_back(std::move(l));
        } catch (LineError& e) {
            throw ScriptError(std::string(file) + ":" + std::to_string(number) + ": " + e.what);
        }
    }
    return script;
}

Script readScript(const std::filesystem::path& file) {
    std::string text;
    try {
        text = files::readText(file);
    } catch (const std::exception& e) {
        // Read failures are rethrown as ScriptError, so a caller handles one type for an
        // unreadable file and a bad line.
        throw ScriptError(e.what());
    }
    return parseScript(text, file.string());
}

DeltaSchedule::DeltaSchedule(const Script& script) {
    for (const ScriptLine& l : script.lines)
        if (l.command.kind == CommandKind::Delta) changes_.emplace_back(l.frame, l.command.value);
    // The sort is stable so that, of two delta lines for the same frame, the later one in the
    // script is applied last and wins.
    std::stable_sort(changes_.begin(), changes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Takes in the changes due by this frame and keeps the last. With "frame 5 delta 0.02" alone,
// frames 1 to 4 give none and frame 5 onwards gives 0.02. next_ moves forward only, so asking
// about an earlier frame afterwards would give the later delta.
std::optional<float> DeltaSchedule::deltaOf(int64_t frame) {
    while (next_ < changes_.size() && changes_[next_].first <= frame) current_ = changes_[next_++].second;
    return current_;
}

}  // namespace zav::cli
