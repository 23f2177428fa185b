#pragma once
// The per-device preferences store: integer, float and text values by key,
// kept in one file in the data folder ("preferences.json") and replaced
// atomically on save. A corrupt file gives one warning and empty preferences.
#include <string>
#include <string_view>

namespace zav {

class Preferences {
public:
    static bool hasKey(std::string_view key);
    static int getInt(std::string_view key, int fallback = 0);
    static float getFloat(std::string_view key, float fallback = 0.0f);
    static std::string getString(std::string_view key, std::string_view fallback = {});
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Writes the store to its file; throws std::runtime_error when it cannot.
    static void save();
    // True when a value was set or deleted since the store was last written or read.
    static bool changed();
    // Forgets what is in memory; the next use reads the file again (a restart, for tests).
    static void reload();
};

}  // namespace zav
