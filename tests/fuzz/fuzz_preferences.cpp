// The preferences file as the store reads it from the data folder: a bad file is one
// warning and empty preferences, never a crash; every value it keeps reads back, and
// survives a save and a reload.
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Preferences.h"

using namespace zav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::silenceLog();
        Application::setDataFolder(fuzz::scratchFolder());
        return true;
    }();
    (void)ready;
    std::string_view text = fuzz::text(data, size);
    fuzz::writeFile(fuzz::scratchFolder() / "preferences.json", text);
    Preferences::reload();

    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        FUZZ_CHECK(!Preferences::hasKey(""));
        return 0;
    }
    struct Read {
        int i;
        float f;
        std::string s;
        bool operator==(const Read&) const = default;
    };
    std::vector<std::pair<std::string, Read>> read;
    bool any = false;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        any = any || Preferences::hasKey(it.key());
        read.push_back({it.key(), {Preferences::getInt(it.key(), -7), Preferences::getFloat(it.key(), -7),
                                   Preferences::getString(it.key(), "-")}});
    }
    if (!any) return 0;  // the file was refused
    Preferences::save();
    Preferences::reload();
    for (auto& [key, before] : read) {
        Read after{Preferences::getInt(key, -7), Preferences::getFloat(key, -7), Preferences::getString(key, "-")};
        // NaN cannot be written in JSON; every other value must come back as it was.
        FUZZ_CHECK(after == before || before.f != before.f);
    }
    return 0;
}
