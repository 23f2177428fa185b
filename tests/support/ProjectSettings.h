#pragma once
// The build settings every project file must carry, with made-up values, for tests that
// write a project of their own.
#include <nlohmann/json.hpp>

namespace zav::test {

inline nlohmann::json projectSettings() {
    return {{"saveKey", "abcdefghijklmnopqrstuvwxyz012345"},
            {"saveIv", "0123456789012345"},
            {"bannerAdUnitId", "b"},
            {"interstitialAdUnitId", "i"},
            {"rewardedAdUnitId", "r"},
            {"channelUrl", "https://example.com"}};
}

}  // namespace zav::test
