#include "engine/io/Files.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zav::files {
namespace {

FileLayer& realLayer() {
    static FileLayer real;
    return real;
}
FileLayer* installed = nullptr;

[[noreturn]] void throwOsError(int error, const char* verb, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), std::string("cannot ") + verb + " " + path.string());
}

// Closes a descriptor on every path out; close() reports late write errors, so the write
// path closes explicitly and checks.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int close() {
        if (fd_ < 0) return 0;
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Writes all of `text`, going on after short writes and interruptions; returns 0 or errno.
int writeAll(FileLayer& layer, int fd, std::string_view text) {
    while (!text.empty()) {
        long n = layer.write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;  // no progress: treat as a full disk rather than loop forever
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// A fresh temporary file beside `path`: ".NAME.tmp-PID-N", created exclusively.
int createTemporary(const std::filesystem::path& path, std::filesystem::path& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        tempPath = path.parent_path() / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter++));
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;  // EEXIST: a leftover of a crashed run; take the next name
    }
}

}  // namespace

long FileLayer::write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int FileLayer::fsync(int fd) { return ::fsync(fd); }
int FileLayer::rename(const char* from, const char* to) { return ::rename(from, to); }

FileLayer& fileLayer() { return installed ? *installed : realLayer(); }

ScopedFileLayer::ScopedFileLayer(FileLayer& layer) : previous_(installed) { installed = &layer; }
ScopedFileLayer::~ScopedFileLayer() { installed = previous_; }

long FullDisk::write(int fd, const char* data, std::size_t size) {
    if (remaining_ == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t n = size < remaining_ ? size : remaining_;
    const long written = FileLayer::write(fd, data, n);
    if (written > 0) remaining_ -= static_cast<std::size_t>(written);
    return written;
}

bool exists(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throwOsError(errno, "check", path);
}

std::string readText(const std::filesystem::path& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throwOsError(errno, "read", path);
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwOsError(errno, "read", path);
        }
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view text) {
    FileLayer& layer = fileLayer();
    std::filesystem::path tempPath;
    Descriptor fd(createTemporary(path, tempPath));
    if (fd.get() < 0) throwOsError(errno, "write", path);

    // From here on, a failure removes the temporary file before it throws.
    auto failed = [&](int error) {
        fd.close();
        ::unlink(tempPath.c_str());
        throwOsError(error, "write", path);
    };
    if (int error = writeAll(layer, fd.get(), text)) failed(error);
    if (layer.fsync(fd.get()) != 0) failed(errno);
    if (fd.close() != 0) failed(errno);
    if (layer.rename(tempPath.c_str(), path.c_str()) != 0) failed(errno);

    // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the
    // rename is done either way, and the new file is whole.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throwOsError(errno, "write", path);
    if (layer.fsync(dir.get()) != 0 && errno != EINVAL) throwOsError(errno, "write", path);
}

int removeLeftoverTemporaries(const std::filesystem::path& path) {
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // ".NAME.tmp-PID-N": PID and N in decimal, nothing else.
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        auto digits = [](std::string_view s) {
            return !s.empty() && s.size() < 12 && s.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash)) ||
            !digits(std::string_view(rest).substr(dash + 1)))
            continue;
        const long pid = std::stol(rest.substr(0, dash));
        if (pid != ::getpid() && pid > 0 && pid <= 0x7fffffff &&
            (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;  // its writer is alive
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace zav::files

