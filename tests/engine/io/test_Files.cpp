/*
 * Checks reading, existence tests and atomic writing of files against a fresh temporary folder.
 * The main promise is that writeFileAtomically either replaces the file completely or throws,
 * leaving the old content whole and no temporary file behind. To provoke failures, a test installs
 * its own FileLayer through ScopedFileLayer, which puts the previous layer back when it goes out
 * of scope. The layer object must therefore be declared before the scope guard, so that it
 * outlives it. The expected messages contain the system's own error texts.
 */
#include "engine/io/Files.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace zav::files {
namespace {

using zav::test::TempFolder;
using Names = std::vector<std::string>;

void put(const std::filesystem::path& path, const std::string& text) {
    // Binary mode writes the bytes as given, and going through a plain stream keeps the test input
    // independent of the functions being tested.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The message of the std::runtime_error that `f` throws ("" if it throws none).
template <class F>
std::string errorOf(F&& f) {
    // std::system_error derives from std::runtime_error, so it is caught here too. Other exception
    // types pass through and fail the test.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(EngineFiles, ExistsForFilesAndFoldersNotForMissingPaths) {
    TempFolder dir;
    put(dir / "a.txt", "x");
    EXPECT_TRUE(files::exists(dir / "a.txt"));
    EXPECT_TRUE(files::exists(dir.path()));
    EXPECT_FALSE(files::exists(dir / "missing.txt"));
    EXPECT_FALSE(files::exists(dir / "a.txt" / "below-a-file"));  // ENOTDIR is "nothing there"
}

TEST(EngineFiles, ReadTextGivesEveryByte) {
    TempFolder dir;
    // The explicit length keeps the zero byte in the middle from ending the string. The 17 bytes
    // are the 16 written characters plus the literal's closing zero.
    const std::string bytes("one\ntwo\r\n\0three\xff", 17);
    put(dir / "b.bin", bytes);
    EXPECT_EQ(readText(dir / "b.bin"), bytes);
    put(dir / "empty", "");
    EXPECT_EQ(readText(dir / "empty"), "");
    const std::string big(1 << 20, 'z');  // many read() calls
    put(dir / "big", big);
    EXPECT_EQ(readText(dir / "big"), big);
}

TEST(EngineFiles, ReadTextOfAMissingFileNamesThePathAndTheError) {
    TempFolder dir;
    const auto path = dir / "missing.txt";
    EXPECT_EQ(errorOf([&] { readText(path); }), "cannot read " + path.string() + ": No such file or directory");
    EXPECT_EQ(errorOf([&] { readText(dir.path()); }), "cannot read " + dir.path().string() + ": Is a directory");
}

TEST(EngineFiles, WriteCreatesAndReplacesAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const auto path = dir / "data.txt";
    writeFileAtomically(path, "first");
    EXPECT_EQ(readText(path), "first");
    writeFileAtomically(path, "second, longer");
    EXPECT_EQ(readText(path), "second, longer");
    writeFileAtomically(path, "");
    EXPECT_EQ(readText(path), "");
    // The folder lists nothing but the target after three writes, the empty one included.
    EXPECT_EQ(dir.names(), Names{"data.txt"});
}

TEST(EngineFiles, NewFileModeIsReadWriteLessTheUmask) {
    TempFolder dir;
    // The umask belongs to the whole process, so it is fixed for the write and then restored. With
    // 022, the usual 0666 becomes 0644; a file left with mkstemp's 0600 would fail here.
    const mode_t mask = ::umask(022);
    writeFileAtomically(dir / "f", "x");
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(EngineFiles, WriteIntoAFolderThatCannotExistThrowsAndCreatesNothing) {
    TempFolder dir;
    put(dir / "plain-file", "x");
    const auto path = dir / "plain-file" / "data.txt";  // root ignores chmod, not this
    EXPECT_EQ(errorOf([&] { writeFileAtomically(path, "text"); }), "cannot write " + path.string() + ": Not a directory");
    const auto missing = dir / "no-such-folder" / "data.txt";
    EXPECT_EQ(errorOf([&] { writeFileAtomically(missing, "text"); }),
              "cannot write " + missing.string() + ": No such file or directory");
    EXPECT_EQ(dir.names(), Names{"plain-file"});
}

TEST(EngineFiles, WriteOverAFolderFailsAndRemovesTheTemporaryFile) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "taken");
    put(dir / "taken" / "inside", "x");
    // Only the fact of an error is checked, not its text. The file inside the folder must survive
    // the attempt.
    EXPECT_NE(errorOf([&] { writeFileAtomically(dir / "taken", "text"); }), "");
    EXPECT_EQ(dir.names(), Names{"taken"});
    EXPECT_EQ(readText(dir / "taken" / "inside"), "x");
}

// A full disk at every point of the write: the old file stays whole, the temporary file goes.
TEST(EngineFiles, FullDiskLeavesTheOldFileWhole) {
    const std::string oldText = "the old content";
    const std::string newText(10000, 'n');
    // The disk fills at the first byte, after one byte, partway through, and with 9999 of the
    // 10000 bytes written.
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, newText.size() - 1}) {
        SCOPED_TRACE(capacity);
        TempFolder dir;
        const auto path = dir / "data.txt";
        // Written before the full disk is installed, so the old file always gets onto the real
        // one.
        writeFileAtomically(path, oldText);
        FullDisk disk(capacity);
        ScopedFileLayer seam(disk);
        EXPECT_EQ(errorOf([&] { writeFileAtomically(path, newText); }),
                  "cannot write " + path.string() + ": No space left on device");
        EXPECT_EQ(readText(path), oldText);
        EXPECT_EQ(dir.names(), Names{"data.txt"});
    }
}

TEST(EngineFiles, FullDiskWithJustEnoughRoomSucceeds) {
    TempFolder dir;
    // Exactly the length of the text: using the last free byte is not an error.
    FullDisk disk(5);
    ScopedFileLayer seam(disk);
    writeFileAtomically(dir / "f", "12345");
    EXPECT_EQ(readText(dir / "f"), "12345");
}

// A layer that writes one byte a call: the write loop must go on after short writes.
struct OneByteAtATime : FileLayer {
    int calls = 0;
    // Ignores the requested size, so a caller that assumes a full write would store only "a".
    long write(int fd, const char* data, std::size_t) override {
        ++calls;
        return FileLayer::write(fd, data, 1);
    }
};

TEST(EngineFiles, ShortWritesAreContinued) {
    TempFolder dir;
    OneByteAtATime layer;
    ScopedFileLayer seam(layer);
    writeFileAtomically(dir / "f", "abcdef");
    // Six bytes take six calls, which also shows that no write follows once everything is out.
    EXPECT_EQ(layer.calls, 6);
    EXPECT_EQ(readText(dir / "f"), "abcdef");
}

// fsync or rename failing: same guarantees as a full disk.
struct Failing : FileLayer {
    bool failFsync = false, failRename = false;
    // The comma expression sets errno first and then yields -1, the way a failing system call
    // reports its error.
    int fsync(int fd) override { return failFsync ? (errno = EIO, -1) : FileLayer::fsync(fd); }
    int rename(const char* from, const char* to) override {
        return failRename ? (errno = EXDEV, -1) : FileLayer::rename(from, to);
    }
};

TEST(EngineFiles, FailedFsyncOrRenameLeavesTheOldFileWhole) {
    for (int which = 0; which < 2; ++which) {
        TempFolder dir;
        const auto path = dir / "data.txt";
        // The old file is written through the normal layer, before the failing one takes over.
        writeFileAtomically(path, "old");
        Failing layer;
        (which == 0 ? layer.failFsync : layer.failRename) = true;
        ScopedFileLayer seam(layer);
        EXPECT_EQ(errorOf([&] { writeFileAtomically(path, "new"); }),
                  "cannot write " + path.string() + ": " + (which == 0 ? "Input/output error" : "Invalid cross-device link"));
        EXPECT_EQ(readText(path), "old");
        EXPECT_EQ(dir.names(), Names{"data.txt"});
    }
}

TEST(EngineFiles, ScopedFileLayerRestoresThePreviousLayer) {
    // The layers are compared by address, since what matters is which object is in place. Nested
    // scopes must unwind one at a time: inner, outer, then the real one.
    FileLayer& real = fileLayer();
    FullDisk outer(0), inner(0);
    {
        ScopedFileLayer a(outer);
        EXPECT_EQ(&fileLayer(), &outer);
        {
            ScopedFileLayer b(inner);
            EXPECT_EQ(&fileLayer(), &inner);
        }
        EXPECT_EQ(&fileLayer(), &outer);
    }
    EXPECT_EQ(&fileLayer(), &real);
}

TEST(EngineFiles, ErrorsAreSystemErrorsWithTheOsCode) {
    TempFolder dir;
    try {
        readText(dir / "missing");
        // Reached only if nothing was thrown; without it, the test would pass silently in that
        // case.
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
}

}  // namespace
}  // namespace zav::files
