#include "engine/io/Files.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <system_error>

#include <dirent.h>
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

// A fresh temporary file beside `path`: ".NAME.tmp-PID-N", created exclusively. Its name is
// built in `tempPath` (PATH_MAX bytes), so that a save allocates nothing.
int createTemporary(const std::string& path, char* tempPath) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const int folderLength = slash == std::string::npos ? 0 : static_cast<int>(slash + 1);
    const char* name = path.c_str() + folderLength;
    for (;;) {
        const int n = std::snprintf(tempPath, PATH_MAX, "%.*s.%s.tmp-%ld-%u", folderLength, path.c_str(), name,
                                    static_cast<long>(::getpid()), counter++);
        if (n < 0 || n >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = ::open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;  // EEXIST: a leftover of a crashed run; take the next name
    }
}

// The folder holding `path` ("." for a bare name), in `folder` (PATH_MAX bytes).
bool folderOf(const std::string& path, char* folder) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        std::strcpy(folder, ".");
        return true;
    }
    const std::size_t length = slash == 0 ? 1 : slash;  // "/name": the root
    if (length >= PATH_MAX) return false;
    std::memcpy(folder, path.data(), length);
    folder[length] = '\0';
    return true;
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
    char tempPath[PATH_MAX];
    Descriptor fd(createTemporary(path.native(), tempPath));
    if (fd.get() < 0) throwOsError(errno, "write", path);

    // From here on, a failure removes the temporary file before it throws.
    auto failed = [&](int error) {
        fd.close();
        ::unlink(tempPath);
        throwOsError(error, "write", path);
    };
    if (int error = writeAll(layer, fd.get(), text)) failed(error);
    if (layer.fsync(fd.get()) != 0) failed(errno);
    if (fd.close() != 0) failed(errno);
    if (layer.rename(tempPath, path.c_str()) != 0) failed(errno);

    // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the
    // rename is done either way, and the new file is whole.
    char folder[PATH_MAX];
    if (!folderOf(path.native(), folder)) throwOsError(ENAMETOOLONG, "write", path);
    Descriptor dir(::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throwOsError(errno, "write", path);
    if (layer.fsync(dir.get()) != 0 && errno != EINVAL) throwOsError(errno, "write", path);
}

int removeLeftoverTemporaries(const std::filesystem::path& path) {
    // In fixed buffers, since every save runs this: ".NAME.tmp-" and the folder.
    const std::string& full = path.native();
    const std::size_t slash = full.rfind('/');
    const char* name = full.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    char prefix[PATH_MAX], folder[PATH_MAX], victim[PATH_MAX];
    const int prefixLength = std::snprintf(prefix, sizeof prefix, ".%s.tmp-", name);
    if (prefixLength < 0 || prefixLength >= PATH_MAX || !folderOf(full, folder)) return 0;
    DIR* dir = ::opendir(folder);
    if (!dir) return 0;
    int removed = 0;
    auto digits = [](std::string_view s) {
        return !s.empty() && s.size() < 12 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (!entryName.starts_with(std::string_view(prefix, std::size_t(prefixLength)))) continue;
        // ".NAME.tmp-PID-N": PID and N in decimal, nothing else.
        const std::string_view rest = entryName.substr(std::size_t(prefixLength));
        const auto dash = rest.find('-');
        if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) continue;
        long pid = 0;
        for (char c : rest.substr(0, dash)) pid = pid * 10 + (c - '0');
        if (pid != ::getpid() && pid > 0 && pid <= 0x7fffffff &&
            (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;  // its writer is alive
        const int n = std::snprintf(victim, sizeof victim, "%s/%s", folder, entry->d_name);
        if (n > 0 && n < PATH_MAX && ::unlink(victim) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace zav::files

