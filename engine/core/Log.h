#pragma once
// The game's log: three levels, any number of sinks. The console sink prints
// "info: TEXT", "warning: TEXT", "error: TEXT"; tests attach a capture sink.
// Any thread may log: each line reaches every sink whole, one line at a time, under one lock.
// A sink may itself log, add or remove sinks (its nested line goes to the sinks at once).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zav {

enum class LogLevel { Info, Warning, Error };

std::string_view levelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Replaces all sinks by the console sink (standard output).
    static void useConsole();
    static void clearSinks();
    static void write(LogLevel level, std::string_view text);
};

namespace log {
inline void info(std::string_view text) { Log::write(LogLevel::Info, text); }
inline void warning(std::string_view text) { Log::write(LogLevel::Warning, text); }
inline void error(std::string_view text) { Log::write(LogLevel::Error, text); }
}  // namespace log

// Captures every line written while it lives (tests). texts() and contains() may be called
// while other threads log; lines() and clear() only when no other thread is logging.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<LogLine> lines_;
};

}  // namespace zav
