// The save file: the strict record reader on its own, and the whole file as the game
// reads it (Base64, cipher, UTF-8, record) from a data folder.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/Application.h"
#include "game/economy/SaveSystem.h"

using namespace zav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::silenceLog();
        // Made-up values; never the game's.
        nlohmann::json settings;
        settings["saveKey"] = "FuzzKey0123456789abcdefghijklmno";
        settings["saveIv"] = "1234567890123456";
        Application::setBuildSettings(settings);
        Application::setDataFolder(fuzz::scratchFolder());
        SaveSystem::forgetSettings();
        return true;
    }();
    (void)ready;
    std::string_view text = fuzz::text(data, size);

    try {
        SaveData d = SaveSystem::fromJson(text);
        // Whatever the reader accepts, the writer writes back to the same record.
        SaveData again = SaveSystem::fromJson(SaveSystem::toJson(d));
        FUZZ_CHECK(again.carteira == d.carteira && again.totalGanho == d.totalGanho && again.totalGasto == d.totalGasto &&
                   again.dancasRealizadas == d.dancasRealizadas &&
                   again.saltosMortaisRealizados == d.saltosMortaisRealizados);
    } catch (const SaveDataFormatError&) {
    }

    // A load keeps each unreadable file it meets beside it: start every input from an empty
    // folder, or the copies pile up and every load scans them all.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchFolder()))
        std::filesystem::remove(entry.path());
    fuzz::writeFile(SaveSystem::caminhoArquivo(), text);
    try {
        SaveSystem::CarregarJogo();
    } catch (const SaveFileError&) {
    }
    return 0;
}
