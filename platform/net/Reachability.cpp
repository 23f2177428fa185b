/*
 * Answers from the override when one is set, otherwise from the build setting looked up at each
 * call; missing settings count as reachable.
 */
#include "platform/net/Reachability.h"

#include <atomic>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"

namespace zav::net {

namespace {
// -1: no override; 0 or 1: the forced answer.
std::atomic<int> forced{-1};
}  // namespace

bool reachable() {
    if (int f = forced.load(); f >= 0) return f == 1;
    const nlohmann::json& s = Application::buildSettings();
    if (!s.is_object()) return true;
    auto it = s.find("networkReachable");
    if (it == s.end()) return true;
    if (!it->is_boolean()) {
        // Keeps the message to one per run, however often the question is asked.
        static bool told = false;
        if (!told) std::cerr << "[network] settings.networkReachable is not true or false; the network counts as reachable\n";
        told = true;
        return true;
    }
    return it->get<bool>();
}

void setReachableOverride(std::optional<bool> value) { forced.store(value ? (*value ? 1 : 0) : -1); }

}  // namespace zav::net
