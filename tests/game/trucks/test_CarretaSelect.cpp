// Choosing the towed trailer: browsing with wrap-around, choosing, re-parenting the
// shared objects and the delayed freeze of the companions' rotation.
#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "game/trucks/CarretaSelect.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Three trailers, each with a display model and two companions (the second without a body).
class CarretaSelectTest : public test::TestWorld {
protected:
    // Trailer i stands at x = 10 * i with its cargo beside it, so no two trailers share a place.
    // Everything is wired before the first frame, so a test can still change the lists or clear
    // stop and radio before the selector starts.
    CarretaSelectTest() {
        for (int i = 0; i < 3; ++i) {
            display[i] = &world.createObject("Modelo" + std::to_string(i));
            trailer[i] = &world.createObject("Carreta" + std::to_string(i));
            trailer[i]->transform().setPosition({float(i) * 10, 0, 0});
            cargo[i] = &world.createObject("Carga" + std::to_string(i));
            cargo[i]->transform().setPosition({float(i) * 10, 2, -3});
            auto& rb = cargo[i]->addComponent<RigidBody>();
            rb.gravityOn = false;
            rb.freezePositionY = true;  // a constraint the freeze must replace
            // No RigidBody here: the freeze must pass over a companion that has none.
            lamp[i] = &world.createObject("Luz" + std::to_string(i));
            select.carretasNaoControlaveis.emplace_back(display[i]);
            select.carretasControlaveis.push_back({trailer[i], {cargo[i], lamp[i]}});
        }
        select.stop = &stop;
        select.radio = &radio;
        stop.transform().setPosition({5, 1, 5});
    }
    std::vector<bool> displays() const { return {display[0]->activeSelf(), display[1]->activeSelf(), display[2]->activeSelf()}; }
    std::vector<bool> trailers() const { return {trailer[0]->activeSelf(), trailer[1]->activeSelf(), trailer[2]->activeSelf()}; }
    // Only the cargo has a body to ask; the result is its set of freeze flags.
    uint8_t frozen(int i) const { return cargo[i]->getComponent<RigidBody>()->frozen(); }

    SceneObject *display[3], *trailer[3], *cargo[3], *lamp[3];
    SceneObject& stop = world.createObject("Stop");
    SceneObject& radio = world.createObject("Radio");
    // Declared after stop and radio, and all three are built before the constructor body that
    // links them.
    CarretaSelect& select = world.createObject("Seletor").addComponent<CarretaSelect>();
};

}  // namespace

TEST_F(CarretaSelectTest, BrowsingWrapsShowsOneModelAndSwitchesOffOnlyTheBrowsedTrailer) {
    frames(1);
    EXPECT_EQ(displays(), (std::vector<bool>{true, false, false}));
    // Trailers 1 and 2 are still on because only the browsed index is switched off.
    EXPECT_EQ(trailers(), (std::vector<bool>{false, true, true})) << "at start the trailer at 0 is switched off";
    EXPECT_FALSE(cargo[0]->activeSelf());

    struct Step {
        bool forward;
        int expected;
    };
    // From index 0: back wraps to 2, forward wraps to 0, then 1, 2 and 0 again, so both ends are
    // crossed and each trailer is visited.
    const Step steps[] = {{false, 2}, {true, 0}, {true, 1}, {true, 2}, {true, 0}};
    for (const Step& s : steps) {
        if (s.forward) select.ProximaCarreta();
        else select.CarretaAnterior();
        EXPECT_EQ(select.carretaSelecionadaIndex, s.expected);
        std::vector<bool> one(3, false);
        one[static_cast<size_t>(s.expected)] = true;
        EXPECT_EQ(displays(), one);
        EXPECT_FALSE(trailer[s.expected]->activeSelf());
        EXPECT_FALSE(cargo[s.expected]->activeSelf());
    }
    // Moving on does not switch a trailer back on, so after the full round all three are off.
    EXPECT_EQ(trailers(), (std::vector<bool>{false, false, false}));
}

TEST_F(CarretaSelectTest, ChoosingLeavesExactlyTheChosenTrailerOnWithStopAndRadioUnderIt) {
    frames(1);
    select.ProximaCarreta();
    select.SelecionarCarreta();
    EXPECT_EQ(displays(), (std::vector<bool>{false, false, false}));
    // Trailer 1 was switched off by browsing and comes back on, while trailer 2, never browsed,
    // goes off.
    EXPECT_EQ(trailers(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(cargo[1]->activeSelf());
    EXPECT_TRUE(lamp[1]->activeSelf());
    EXPECT_FALSE(cargo[0]->activeSelf());
    EXPECT_EQ(select.carretaSelecionadaIndex, 1) << "choosing does not move the index";
    EXPECT_EQ(stop.transform().parent(), &trailer[1]->transform());
    // The new parent stands at x = 10. Had the old coordinates been kept as a local offset, stop
    // would now be at (15, 1, 5).
    EXPECT_EQ(stop.transform().position(), Vec3(5, 1, 5)) << "world placement kept";
    EXPECT_EQ(radio.transform().parent(), &lamp[1]->transform()) << "the last companion";
}

// Two models remain for three trailers. The index wraps by the number of trailers, so going back
// from 0 gives 2, for which the list has no model; the other two must still be hidden.
TEST_F(CarretaSelectTest, DisplayListShorterThanTheTrailersShowsNothingWhereItLacks) {
    select.carretasNaoControlaveis.pop_back();
    frames(1);
    select.CarretaAnterior();
    EXPECT_EQ(select.carretaSelecionadaIndex, 2);
    EXPECT_FALSE(display[0]->activeSelf());
    EXPECT_FALSE(display[1]->activeSelf());
}

// The freeze lands one second of game time after it is asked for, on the companions of
// the trailer at the index when it lands, as exactly the three rotation freezes; a
// release is at once and does not cancel it; a pause holds it.
TEST_F(CarretaSelectTest, TheDelayedFreezeLandsAfterOneSecondOfGameTimeOnTheTrailerOfThen) {
    // Timeline in game time: the freeze is asked for at about 0.02 s, the release comes half a
    // second later and the index moves to 1. The clock then stands still for 120 steps, and the
    // freeze lands at about 1.02 s.
    frames(1);
    select.AtivarDesativarFreezePosition(true);
    runFor(0.5f);
    select.AtivarDesativarFreezePosition(false);
    // None also means that the PositionY constraint set by the fixture is gone, not just the
    // rotation ones.
    EXPECT_EQ(frozen(0), freeze::None) << "the release is at once and leaves no constraint";
    select.ProximaCarreta();  // the freeze will land on trailer 1's companions
    world.time().timeScale = 0;
    // Two seconds' worth of steps, twice the delay: a freeze timed by steps or real time would
    // land here.
    for (int i = 0; i < 120; ++i) world.step(1.0f / 60);
    EXPECT_EQ(frozen(1), freeze::PositionY) << "paused: not yet";
    world.time().timeScale = 1;
    double asked = 1.0 / 60;  // the first frame's time, when it was asked for
    while (frozen(1) == freeze::PositionY && world.time().time < 3) world.step(1.0f / 60);
    // The landing is seen only at whole frames, hence a tolerance of one and a half.
    EXPECT_NEAR(world.time().time - asked, 1.0, 1.5 / 60);
    // Equal to Rotation alone: the earlier PositionY was replaced, not added to.
    EXPECT_EQ(frozen(1), freeze::Rotation);
    EXPECT_EQ(frozen(0), freeze::None);
    // Trailer 2 was at the index neither when the freeze was asked for nor when it landed, so it
    // keeps its constraint.
    EXPECT_EQ(frozen(2), freeze::PositionY);
}

TEST_F(CarretaSelectTest, WithoutTrailersOrSharedObjectsEachSetupFaultIsOneErrorAndNothingBreaks) {
    select.stop = nullptr;
    select.radio = nullptr;
    frames(1);
    // One error for stop and one for radio; the trailer list itself is filled.
    EXPECT_EQ(log.lines().size(), 2u);
    select.SelecionarCarreta();
    EXPECT_EQ(trailers(), (std::vector<bool>{true, false, false})) << "the trailer is still chosen";
    EXPECT_EQ(stop.transform().parent(), nullptr);
    EXPECT_EQ(radio.transform().parent(), nullptr);

    log.clear();
    // Replaces the fixture's world, so the objects made in the old one must not be touched from
    // here on; the lines below go through worldPtr.
    worldPtr = std::make_unique<World>();
    auto& empty = worldPtr->createObject("Vazio").addComponent<CarretaSelect>();
    SceneObject& model = worldPtr->createObject("Modelo");
    // A model without any trailer: browsing and choosing must leave it as it is, since the index
    // runs over the trailers.
    empty.carretasNaoControlaveis.emplace_back(&model);
    worldPtr->step(1.0f / 60);
    ASSERT_EQ(log.lines().size(), 3u) << testing::PrintToString(log.texts());  // the list, stop, radio
    for (auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Error);
    empty.ProximaCarreta();
    empty.CarretaAnterior();
    empty.SelecionarCarreta();
    empty.AtivarDesativarFreezePosition(true);
    empty.AtivarDesativarFreezePosition(false);
    // 90 steps are 1.5 s, past the one second delay, so the freeze asked for above comes due with
    // an empty list.
    for (int i = 0; i < 90; ++i) worldPtr->step(1.0f / 60);
    EXPECT_EQ(empty.carretaSelecionadaIndex, 0);
    EXPECT_TRUE(model.activeSelf()) << "nothing is touched";
    // Still the three errors from the start: the later calls add none of their own.
    EXPECT_EQ(log.lines().size(), 3u);
}
