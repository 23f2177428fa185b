/*
 * Makes follower animators jump to the dance a leader has just entered. onStarted hashes the dance
 * names and builds entryIndex_, which maps each leader to its slot in currentDanceHashes. onUpdate
 * compares a leader's current state with the slot entryOf returns and hands a change to
 * SyncDanceToActiveAIs. PlaySpecialAnimation writes the same slots, so both paths agree on what
 * was last played.
 */
#include "game/crowd/SyncDanceWithAI.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace zav {

namespace {
// An animator whose object is inactive in the hierarchy counts as absent: it is neither watched
// nor played.
AnimationController* usable(const Ref<AnimationController>& r) {
    AnimationController* a = r.get();
    return a && a->object().activeInHierarchy() ? a : nullptr;
}
}  // namespace

void SyncDanceWithAI::onStarted() {
    // The entries exist whatever the lists hold, so that PlaySpecialAnimation can record its state.
    entryIndex_.assign(leaderAnimators.size(), 0);
    currentDanceHashes.assign(leaderAnimators.size(), 0);
    for (size_t i = 0; i < leaderAnimators.size(); ++i) {
        entryIndex_[i] = i;
        // Leaders A, B, A get the entries 0, 1, 0, so a dance seen twice in one frame is
        // synchronised once. The wasSet test keeps slots that were never filled from matching each
        // other as equal nulls.
        for (size_t j = 0; j < i; ++j)
            if (leaderAnimators[j].wasSet() && leaderAnimators[j].get() == leaderAnimators[i].get()) {
                entryIndex_[i] = j;
                break;
            }
    }
    // An empty entry is no leader: the list counts as empty when it holds nothing else.
    auto anySet = [](const auto& list) {
        return std::any_of(list.begin(), list.end(), [](const auto& r) { return r.get() != nullptr; });
    };
    if (!anySet(leaderAnimators)) {
        log::error("Adicione pelo menos um Animator na lista de líderes!");
        return;
    }
    if (aiAnimators.empty()) {
        log::error("Adicione os Animators das AIs à lista!");
        return;
    }
    danceAnimationHashes.clear();
    for (const std::string& name : danceAnimationNames) danceAnimationHashes.push_back(AnimationController::nameToHash(name));
}

int32_t& SyncDanceWithAI::entryOf(size_t leader) {
    // Leaders added after start (by a copy or a script) get an entry of their own.
    if (leader >= entryIndex_.size()) {
        // With 2 entries and 4 leaders, asking for leader 2 grows both lists to 4 and maps 2 to 2
        // and 3 to 3. The index must be below leaderAnimators.size(), as the callers' loops
        // ensure. A later resize can invalidate a returned reference, so use it at once.
        entryIndex_.resize(leaderAnimators.size());
        currentDanceHashes.resize(leaderAnimators.size(), 0);
        for (size_t i = leader; i < entryIndex_.size(); ++i) entryIndex_[i] = i;
    }
    return currentDanceHashes[entryIndex_[leader]];
}

void SyncDanceWithAI::onUpdate() {
    if (danceAnimationHashes.empty()) return;
    for (size_t i = 0; i < leaderAnimators.size(); ++i) {
        AnimationController* leader = usable(leaderAnimators[i]);
        if (!leader || !leader->hasGraph()) continue;
        AnimationStateInfo info = leader->currentStateInfo(0);
        int32_t h = info.shortNameHash;
        if (h == 0) continue;
        // A state outside the list leaves the entry untouched, so going from a dance to idle and
        // back to the same dance does not synchronise again.
        if (std::find(danceAnimationHashes.begin(), danceAnimationHashes.end(), h) == danceAnimationHashes.end()) continue;
        int32_t& last = entryOf(i);
        if (h == last) continue;
        last = h;
        SyncDanceToActiveAIs(h, info.normalizedTime);
    }
}

void SyncDanceWithAI::SyncDanceToActiveAIs(int32_t danceHash, float normalizedTime) {
    for (const auto& r : aiAnimators)
        if (AnimationController* ai = usable(r)) ai->play(danceHash, 0, normalizedTime);
}

void SyncDanceWithAI::PlaySpecialAnimation(std::string corrida) {
    int32_t h = AnimationController::nameToHash(corrida);
    for (size_t i = 0; i < leaderAnimators.size(); ++i) {
        AnimationController* leader = usable(leaderAnimators[i]);
        if (!leader || !leader->hasGraph()) continue;
        leader->play(h, 0, 0);
        // Recording the state stops onUpdate from sending a listed one out a second time, and lets
        // a return to the earlier dance count as a change.
        entryOf(i) = h;
    }
    for (const auto& r : aiAnimators)
        if (AnimationController* ai = usable(r)) ai->play(h, 0, 0);
}

ZAV_COMPONENT(SyncDanceWithAI) {
    t.field("leaderAnimators", &SyncDanceWithAI::leaderAnimators);
    t.field("aiAnimators", &SyncDanceWithAI::aiAnimators);
    t.field("danceAnimationNames", &SyncDanceWithAI::danceAnimationNames);
    t.state("danceAnimationHashes", &SyncDanceWithAI::danceAnimationHashes);
    t.state("currentDanceHashes", &SyncDanceWithAI::currentDanceHashes);
    t.op("PlaySpecialAnimation", &SyncDanceWithAI::PlaySpecialAnimation);
}

}  // namespace zav
