/*
 * Gives the fuzz targets a temporary folder, a file writer and a way to quiet the log, aborting
 * when the folder cannot be made or a file not written.
 */
#include "FuzzSupport.h"

#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zav::fuzz {
namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable string, and
        // path is taken from it afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::filesystem::path& scratchFolder() {
    static Scratch s;
    return s.path;
}

void writeFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::abort();
    }
}

void silenceLog() { Log::clearSinks(); }

}  // namespace zav::fuzz
