#pragma once
// Crowd dancers in step with their leaders. Each frame the base layer of every
// leader is watched; when a leader enters a listed dance other than the one last
// synchronised for it, every active follower jumps into that state at the
// leader's normalised time (whole loops included). Between those moments the
// followers run on their own: no drift correction, no cross-fade.
// PlaySpecialAnimation starts one state from its beginning on everybody.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/AnimationController.h"
#include "engine/core/Component.h"

namespace zav {

class SyncDanceWithAI : public Component {
public:
    std::vector<Ref<AnimationController>> leaderAnimators;
    std::vector<Ref<AnimationController>> aiAnimators;
    std::vector<std::string> danceAnimationNames;

    std::vector<int32_t> danceAnimationHashes;
    // The state last synchronised for each leader, by position in leaderAnimators (0: none
    // yet). A leader listed twice shares the entry of its first position.
    std::vector<int32_t> currentDanceHashes;

    void PlaySpecialAnimation(std::string corrida);

    void onStarted() override;
    void onUpdate() override;

private:
    void SyncDanceToActiveAIs(int32_t danceHash, float normalizedTime);
    int32_t& entryOf(size_t leader);
    std::vector<size_t> entryIndex_;  // leader position -> position of its entry
};

}  // namespace zav
