// The cost of one save: BM_Save is SalvarJogo whole (serialise, encipher, encode, atomic
// write with two fsyncs); BM_SaveCipherOnly is the same without the file. BM_SaveFileFloor is
// the file work alone in plain system calls (a temporary written and synced, renamed over the
// file, the folder synced): the floor of BM_Save.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Application.h"
#include "game/economy/SaveSystem.h"

namespace {

const zav::SaveData kTypical{1520, 4870, 3350, 42, 17};

// A throwaway data folder and made-up key and IV for one benchmark run.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        zav::Application::setDataFolder(path_);
        zav::Application::setBuildSettings({{"saveKey", "BenchKey0123456789abcdefghijklmn"}, {"saveIv", "1122334455667788"}});
        zav::SaveSystem::forgetSettings();
    }
    const std::filesystem::path& path() const { return path_; }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        zav::SaveSystem::forgetSettings();
    }

private:
    std::filesystem::path path_;
};

void BM_Save(benchmark::State& state) {
    BenchFolder folder;
    for (auto _ : state) zav::SaveSystem::SalvarJogo(kTypical);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond)->UseRealTime();  // the cost is waiting for the disk

void BM_SaveCipherOnly(benchmark::State& state) {
    BenchFolder folder;
    for (auto _ : state) {
        std::string text = zav::SaveSystem::Criptografar(zav::SaveSystem::toJson(kTypical));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SaveCipherOnly)->Unit(benchmark::kMicrosecond);

void BM_SaveFileFloor(benchmark::State& state) {
    BenchFolder folder;
    const std::string text = zav::SaveSystem::Criptografar(zav::SaveSystem::toJson(kTypical));
    const std::string file = (folder.path() / "saveData.json").string();
    const std::string temp = (folder.path() / ".saveData.json.tmp").string();
    const std::string dir = folder.path().string();
    for (auto _ : state) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()) || ::fsync(fd) != 0 ||
            ::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
            state.SkipWithError("the floor's file could not be written");
            return;
        }
        int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(d);
        ::close(d);
    }
}
BENCHMARK(BM_SaveFileFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

