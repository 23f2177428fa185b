#pragma once
// Whether the device can reach a network at all. A desktop always can, so this is a setting:
// the build setting "networkReachable" (true when absent), which tests override.
// Read on the main thread; the override may be set from any thread.
#include <optional>

namespace zav::net {

bool reachable();
// Tests: force the answer, or give it back to the setting with std::nullopt.
void setReachableOverride(std::optional<bool> value);

}  // namespace zav::net
