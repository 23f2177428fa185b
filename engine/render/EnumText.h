/*
 * Turns enums into words and back, using a table of value and name pairs that the caller supplies.
 * The macro at the end wraps load and print into a Codec for one enum, so a new enum needs only
 * its table and one macro line. Both directions search the table linearly.
 */
#pragma once
// Enums written as words in scene files ("sky", "spot"); the number is accepted too.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Codec.h"

namespace zav::enum_text {

template <class E, size_t N>
void load(E& v, const nlohmann::json& j, const std::array<std::pair<E, const char*>, N>& names) {
    // Words must match exactly, including case. A word that is not in the table falls through to
    // the error below and is not tried as a number.
    if (j.is_string()) {
        auto s = j.get<std::string>();
        for (auto& [value, name] : names)
            if (s == name) {
                v = value;
                return;
            }
    } else if (j.is_number_integer()) {
        int i = j.get<int>();
        // The number is a position in the table, not the enum's own value, so table order matters
        // to files that use numbers. With three entries, 0 to 2 are accepted.
        if (i >= 0 && static_cast<size_t>(i) < N) {
            v = names[static_cast<size_t>(i)].first;
            return;
        }
    }
    // Unknown words, numbers out of range and other JSON types all end here with v untouched. For
    // the camera table the text becomes: one of "sky", "color".
    std::string expected = "one of";
    for (size_t i = 0; i < N; ++i) expected += (i ? ", \"" : " \"") + std::string(names[i].second) + "\"";
    codec_detail::wrong(j, expected);
}

template <class E, size_t N>
bool print(const E& v, PrintPath rest, std::string& out, const std::array<std::pair<E, const char*>, N>& names) {
    // A word has no parts, so a path that goes below it cannot be printed.
    if (!rest.empty()) return false;
    for (auto& [value, name] : names)
        if (value == v) {
            out = name;
            return true;
        }
    // A value without a table entry still prints, as its underlying number.
    out = std::to_string(static_cast<int>(v));
    return true;
}

}  // namespace zav::enum_text

// Declares the Codec of an enum from a table `kNames` of {value, "word"} pairs.
#define ZAV_ENUM_TEXT_CODEC(E, kNames)                                                                 \
    template <>                                                                                        \
    struct Codec<E> {                                                                                  \
        static std::string typeName() { return "word"; }                                              \
        static void load(E& v, const nlohmann::json& j, LoadContext&) { enum_text::load(v, j, kNames); } \
        static bool print(const E& v, PrintPath rest, std::string& out) {                              \
            return enum_text::print(v, rest, out, kNames);                                             \
        }                                                                                              \
        static void remap(E&, const RefRemap&) {}                                                      \
    }
