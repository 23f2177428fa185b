// The cost of one save: BM_Save is SalvarJogo whole (serialise, encipher, encode, atomic
// write with two fsyncs); BM_SaveCipherOnly is the same without the file.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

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

}  // namespace

