#pragma once
// Coin and count arithmetic that stops at the int32 limits instead of wrapping:
// a balance near the top never turns negative, and no figure is undefined.
#include <cstdint>
#include <limits>

namespace zav::economy {

inline std::int32_t clampToInt32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

inline std::int32_t addSaturating(std::int32_t a, std::int32_t b) {
    return clampToInt32(static_cast<std::int64_t>(a) + b);
}

inline std::int32_t subtractSaturating(std::int32_t a, std::int32_t b) {
    return clampToInt32(static_cast<std::int64_t>(a) - b);
}

}  // namespace zav::economy
