#include <gtest/gtest.h>

#include "engine/animation/AnimationController.h"
#include "engine/core/Registry.h"
#include "game/crowd/SyncDanceWithAI.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

AnimationGraphRef crowdGraph() {
    NoObjects ctx;
    AnimationGraphRef g;
    Codec<AnimationGraphRef>::load(g, nlohmann::json::parse(R"({"name": "crowd", "layers": [{"name": "Base Layer", "states": [
        {"name": "Idle", "length": 2, "loop": true}, {"name": "Danca1", "length": 4, "loop": true},
        {"name": "Danca2", "length": 3, "loop": true}, {"name": "Corrida", "length": 1}]}]})"),
                                   ctx);
    return g;
}

// The figures do not advance by themselves (speed 0): a follower's state and time change only
// when it is commanded, so what it shows is exactly what it was last told.
class SyncDanceTest : public test::TestWorld {
protected:
    AnimationController& figure(const char* name) {
        auto& a = world.createObject(name).addComponent<AnimationController>();
        a.graph = crowdGraph();
        a.speed = 0;
        return a;
    }
    AnimationController& leader = figure("Leader");
    AnimationController& ai1 = figure("AI1");
    AnimationController& ai2 = figure("AI2");
    SyncDanceWithAI& sync = world.createObject("Floor").addComponent<SyncDanceWithAI>();
    SyncDanceTest() {
        sync.leaderAnimators = {&leader};
        sync.aiAnimators = {&ai1, &ai2};
        sync.danceAnimationNames = {"Danca1", "Danca2"};
    }
    static std::string at(const AnimationController& a) {
        return std::string(a.currentStateName()) + "@" + std::to_string(a.currentStateInfo().normalizedTime);
    }
    // The leader goes into a state; the followers are then moved away to see whether a new
    // synchronisation brings them back.
    void leaderTo(const char* state, float t) {
        leader.play(state, 0, t);
        frames(1);
    }
    void scatter() {
        ai1.play("Idle", 0, 0.5f);
        ai2.play("Idle", 0, 0.5f);
    }
};

TEST_F(SyncDanceTest, SyncsOnEachNewDanceOnlyWithTheLeadersTimeUnchanged) {
    frames(1);  // the leader idles: nothing happens
    EXPECT_EQ(at(ai1), "Idle@0.000000");
    leaderTo("Danca1", 2.5f);  // a looping dance well past its first loop
    EXPECT_EQ(at(ai1), "Danca1@2.500000");
    EXPECT_EQ(at(ai2), "Danca1@2.500000");

    scatter();  // A -> non-dance -> A: no new synchronisation
    leaderTo("Idle", 0);
    leaderTo("Danca1", 0.25f);
    EXPECT_EQ(at(ai1), "Idle@0.500000");

    leaderTo("Danca2", 0.75f);  // A -> B: one
    EXPECT_EQ(at(ai1), "Danca2@0.750000");
    scatter();
    frames(3);  // staying in B does not sync again
    EXPECT_EQ(at(ai2), "Idle@0.500000");
}

TEST_F(SyncDanceTest, AnInactiveFollowerIsSkippedAndStaysOutOfStep) {
    ai2.object().setActive(false);
    leaderTo("Danca1", 1.5f);
    ai2.object().setActive(true);
    frames(2);
    EXPECT_EQ(at(ai1), "Danca1@1.500000");
    EXPECT_EQ(at(ai2), "Idle@0.000000");
    leaderTo("Danca2", 0.5f);
    EXPECT_EQ(at(ai2), "Danca2@0.500000");
}

TEST_F(SyncDanceTest, TheSpecialAnimationPlaysEverywhereAndIsRemembered) {
    leaderTo("Danca1", 0.5f);
    sync.PlaySpecialAnimation("Corrida");
    EXPECT_EQ(at(leader), "Corrida@0.000000");
    EXPECT_EQ(at(ai1), "Corrida@0.000000");
    EXPECT_EQ(sync.currentDanceHashes[0], AnimationController::nameToHash("Corrida"));
    leaderTo("Danca1", 0.25f);  // the dance it was in before syncs again
    EXPECT_EQ(at(ai2), "Danca1@0.250000");
}

TEST_F(SyncDanceTest, EmptyLeaderEntriesAreSkipped) {
    sync.leaderAnimators = {nullptr, &leader, &leader};
    leaderTo("Danca1", 0.5f);
    EXPECT_EQ(at(ai1), "Danca1@0.500000");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SyncDanceTest, NoFollowersIsReportedOnceAndNothingSyncs) {
    sync.aiAnimators.clear();
    frames(1);
    leaderTo("Danca1", 0.5f);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Adicione os Animators das AIs à lista!"});
    EXPECT_TRUE(sync.danceAnimationHashes.empty());
}

TEST_F(SyncDanceTest, NoLeaderIsReported) {
    sync.leaderAnimators = {nullptr};
    frames(2);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Adicione pelo menos um Animator na lista de líderes!"});
    sync.PlaySpecialAnimation("Corrida");  // still acts on the followers
    EXPECT_EQ(at(ai1), "Corrida@0.000000");
}

}  // namespace
