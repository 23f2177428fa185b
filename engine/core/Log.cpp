#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace zav {
namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> s;
    return s;
}
int nextId = 1;
}  // namespace

std::string_view levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

int Log::addSink(Sink sink) {
    int id = nextId++;
    sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::removeSink(int id) {
    auto& s = sinks();
    s.erase(std::remove_if(s.begin(), s.end(), [id](const SinkEntry& e) { return e.id == id; }), s.end());
}

void Log::clearSinks() { sinks().clear(); }

void Log::useConsole() {
    clearSinks();
    addSink([](LogLevel level, std::string_view text) {
        std::string_view name = levelName(level);
        std::fwrite(name.data(), 1, name.size(), stdout);
        std::fwrite(": ", 1, 2, stdout);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    });
}

void Log::write(LogLevel level, std::string_view text) {
    // Index loop: a sink may add or remove sinks while it runs.
    auto& s = sinks();
    for (size_t i = 0; i < s.size(); ++i) s[i].sink(level, text);
}

LogCapture::LogCapture() {
    id_ = Log::addSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::removeSink(id_); }

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (auto& l : lines_) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

}  // namespace zav
