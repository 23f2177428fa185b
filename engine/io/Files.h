#pragma once
// The game's small file layer: does a file exist, read one whole, replace one atomically.
// Failures throw std::system_error (a std::runtime_error) whose text names the path and the
// OS error: "cannot write /data/saveData.json: No space left on device".
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zav::files {

// True when something exists at `path` (a dangling symbolic link counts as nothing).
// Throws when the OS cannot tell (for example, permission denied on a parent folder).
bool exists(const std::filesystem::path& path);

// The whole content of the file, byte for byte.
std::string readText(const std::filesystem::path& path);

// Replaces the file's content so that a crash or a failure at any point leaves either the
// old file whole or the new one whole, never a mix: writes a temporary file in the same
// folder, flushes it to disk, renames it over `path`, then flushes the folder. On failure the
// temporary file is removed and the error is thrown; the old file is untouched. (Should only
// the last step, flushing the folder, fail, the new file is already in place, whole; the error
// is thrown all the same, since the replacement may not survive a crash.) The new file gets
// mode 0666 less the umask. A symbolic link at `path` is replaced, not followed.
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// The test seam: the OS calls writeFileAtomically makes, so a test can make them fail.
// Each returns like the POSIX call of the same name (-1 with errno set on failure).
class FileLayer {
public:
    virtual ~FileLayer() = default;
    virtual long write(int fd, const char* data, std::size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char* from, const char* to);
};

// The layer in use: the real one unless a test installed another.
FileLayer& fileLayer();

// Installs `layer` while it lives (tests); restores the previous layer when it ends.
class ScopedFileLayer {
public:
    explicit ScopedFileLayer(FileLayer& layer);
    ~ScopedFileLayer();
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;

private:
    FileLayer* previous_;
};

// A simulated full disk: accepts `capacity` bytes in all, then every write fails with ENOSPC.
class FullDisk : public FileLayer {
public:
    explicit FullDisk(std::size_t capacity) : remaining_(capacity) {}
    long write(int fd, const char* data, std::size_t size) override;

private:
    std::size_t remaining_;
};

}  // namespace zav::files

namespace zav::files {

// Removes the temporary files that writeFileAtomically(path, ...) left behind when its
// process was killed mid-write (".NAME.tmp-PID-N" beside `path`). One of a process that is
// still running (another than this one) is left alone: it may be about to rename it. Errors
// are ignored; returns how many were removed.
int removeLeftoverTemporaries(const std::filesystem::path& path);

}  // namespace zav::files
