#pragma once
// Shared pieces of the fuzz targets. Each target is one file defining
// LLVMFuzzerTestOneInput; it is linked either with libFuzzer (preset `fuzz`) or
// with ReplayMain.cpp, which feeds it every file of its corpus (ctest, every preset).
//
// A target catches exactly the errors its parser promises for bad input; any
// other exception escapes, so libFuzzer reports it like a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/core/Log.h"

#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace zav::fuzz {

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A private folder for the run's files, made once and removed at exit.
const std::filesystem::path& scratchFolder();

// Writes `content` to `file` (plain write: a fuzz run needs no atomic replace).
void writeFile(const std::filesystem::path& file, std::string_view content);

// Drops the log for the whole run: bad inputs log on every execution.
void silenceLog();

}  // namespace zav::fuzz
