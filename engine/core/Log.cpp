#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace zav {
namespace {
// One lock around the sinks: a line is written to every sink before the next line begins, from
// whatever thread. It is recursive, so a sink that logs (or adds or removes a sink) on its own
// thread goes on at once instead of waiting for itself.
struct SinkEntry {
    int id;
    Log::Sink sink;
    bool removed = false;  // removed while a line was being written (it may be running)
};
struct Sinks {
    std::recursive_mutex mutex;
    // Entries stay where they are while a sink runs, even when the list grows meanwhile.
    std::vector<std::unique_ptr<SinkEntry>> list;
    int writing = 0;  // depth of write() calls in progress, under the lock
    int nextId = 1;
    void settle() {
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e->removed; }), list.end());
    }
};
Sinks& sinks() {
    static Sinks* s = new Sinks;  // never destroyed: threads and static objects may log at exit
    return *s;
}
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
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.list.push_back(std::make_unique<SinkEntry>(SinkEntry{id, std::move(sink)}));
    return id;
}

void Log::removeSink(int id) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    for (auto& e : s.list)
        if (e->id == id) e->removed = true;
    if (!s.writing) s.settle();
}

void Log::clearSinks() {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    for (auto& e : s.list) e->removed = true;
    if (!s.writing) s.settle();
}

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
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    ++s.writing;
    // Index loop: a sink may add sinks while it runs; those get the next line.
    const size_t count = s.list.size();
    for (size_t i = 0; i < count && i < s.list.size(); ++i) {
        SinkEntry& e = *s.list[i];
        if (!e.removed) e.sink(level, text);
    }
    if (--s.writing == 0) s.settle();
}

LogCapture::LogCapture() {
    id_ = Log::addSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::removeSink(id_); }

std::vector<std::string> LogCapture::texts() const {
    std::lock_guard lock(sinks().mutex);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (auto& l : lines_) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(sinks().mutex);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

}  // namespace zav
