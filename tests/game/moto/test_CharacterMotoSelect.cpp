/*
 * Drives the rider and bike chooser through its buttons and checks what it shows, hides, activates
 * and detaches. The fixture builds a selection screen in code, fills the chooser's fields while
 * its object is inactive, then activates it and runs a frame. Tests click buttons by path or call
 * the chooser directly, then read back active flags, indices, transforms and log texts. Display
 * bikes and rideable bikes are separate objects matched by list position, so one bike index picks
 * from both. A rider is selected first, which brings up the bike buttons, and selecting a bike
 * ends the choice.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "game/moto/CharacterMotoSelect.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Two riders, three display bikes; every rider has a rideable bike per display bike,
// all under a selection screen that carries the canvas.
class CharacterMotoSelectTest : public test::TestWorld {
protected:
    // Parent of the buttons, riders and bikes: hiding it hides whatever is still below it, so a
    // chosen rider and bike must leave it to stay visible.
    SceneObject& screen = world.createObject("Selection");
    CharacterMotoSelect* chooser = nullptr;
    std::vector<SceneObject*> riders, displays;
    // Indexed as [rider][display position]; the object names follow the same order, so Bike11 is
    // the second rider's second bike.
    std::vector<std::vector<SceneObject*>> rideables;
    SceneObject* clima = nullptr;

    Button& button(const char* name) { return world.createObject(name, &screen).addComponent<Button>(); }

    // Call once per test, since it appends to the fixture's lists. Counts of zero leave the
    // chooser's lists empty.
    void build(int riderCount = 2, int bikeCount = 3) {
        screen.addComponent<Canvas>();
        auto& o = world.createObject("Chooser");
        o.setActive(false);  // fields first, then start
        chooser = &o.addComponent<CharacterMotoSelect>();
        for (int b = 0; b < bikeCount; ++b) {
            displays.push_back(&world.createObject("Display" + std::to_string(b), &screen));
            chooser->nonControllableBikes.emplace_back(displays.back());
        }
        rideables.resize(riderCount);
        for (int r = 0; r < riderCount; ++r) {
            riders.push_back(&world.createObject("Rider" + std::to_string(r), &screen));
            riders.back()->transform().setLocalPosition({float(r), 0, 0});
            MotoSelection::CharacterData data;
            data.character = riders.back();
            for (int b = 0; b < bikeCount; ++b) {
                auto& bike = world.createObject("Bike" + std::to_string(r) + std::to_string(b), &screen);
                // Each bike gets its own place, so a bike that is mixed up or moved is noticed:
                // rider 1's bike 1 sits at (11, 0, 6) under the screen.
                bike.transform().setLocalPosition({10.0f + b, 0, 5.0f + r});
                // Rideable bikes start inactive, so one found active later was switched on by the
                // chooser.
                bike.setActive(false);
                rideables[r].push_back(&bike);
                data.controllableBikes.emplace_back(&bike);
            }
            chooser->characters.push_back(data);
        }
        chooser->nextCharacterButton = &button("NextChar");
        chooser->previousCharacterButton = &button("PrevChar");
        chooser->selectCharacterButton = &button("SelectChar");
        chooser->nextBikeButton = &button("NextBike");
        chooser->previousBikeButton = &button("PrevBike");
        chooser->selectBikeButton = &button("SelectBike");
        chooser->selectionCanvas = screen.getComponent<Canvas>();
        clima = &world.createObject("ClimaPlayer");
        // Away from the origin, so that a local position of zero later proves the chooser moved
        // it.
        clima->transform().setLocalPosition({7, 8, 9});
        chooser->climaPlayer = clima;
        // Shifts the screen's children by 100 in the world while their local positions stay, so a
        // detach that kept the local position instead of the world one would be caught.
        screen.transform().setLocalPosition({0, 0, 100});
        o.setActive(true);
        frames(1);
    }
    bool shown(const char* path) { return world.findByPath(path)->activeSelf(); }
    // A failed ASSERT returns from this helper only, so the test goes on after it with the failure
    // recorded.
    void click(const char* name) { ASSERT_TRUE(world.findByPath(std::string("Selection/") + name)->getComponent<Button>()->click()); }
    // Reads each rider's own flag, in list order; a hidden screen above them does not change the
    // result.
    std::vector<bool> riderDisplay() {
        std::vector<bool> v;
        for (auto* r : riders) v.push_back(r->activeSelf());
        return v;
    }
    std::vector<bool> bikeDisplay() {
        std::vector<bool> v;
        for (auto* d : displays) v.push_back(d->activeSelf());
        return v;
    }
};

}  // namespace

TEST_F(CharacterMotoSelectTest, StartShowsFirstRiderAndBikeAndHidesBikeButtons) {
    build();
    EXPECT_EQ(riderDisplay(), (std::vector<bool>{true, false}));
    EXPECT_EQ(bikeDisplay(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(shown("Selection/NextBike"));
    EXPECT_FALSE(shown("Selection/PrevBike"));
    EXPECT_FALSE(shown("Selection/SelectBike"));
    EXPECT_TRUE(shown("Selection/NextChar"));
    // Before any choice the chooser already names rider 0's first rideable bike.
    EXPECT_EQ(chooser->GetSelectedControllableBike(), rideables[0][0]);
}

// The last case crosses the end twice: from 2, next wraps to 0 and previous wraps back to 2.
TEST_F(CharacterMotoSelectTest, CyclingWrapsBothWays) {
    struct Case {
        std::vector<const char*> clicks;
        int riderIndex;  // after the clicks, continuing from the case before
    };
    build(3, 3);
    const std::vector<Case> cases = {
        {{"PrevChar"}, 2},  // from 0 to the last
        {{"NextChar"}, 0},  // from the last back to 0
        {{"NextChar", "NextChar"}, 2},
        {{"NextChar", "PrevChar"}, 2},
    };
    for (const Case& c : cases) {
        for (const char* b : c.clicks) click(b);
        EXPECT_EQ(chooser->currentCharacterIndex, c.riderIndex);
        // Exactly one rider may be shown, so a neighbour left on after a step fails as well.
        std::vector<bool> expect(3, false);
        expect[c.riderIndex] = true;
        EXPECT_EQ(riderDisplay(), expect);
    }
    // Selecting the rider opens the bike choice at index 0, so one step back reaches 2 and one
    // step on returns to 0.
    click("SelectChar");
    click("PrevBike");
    EXPECT_EQ(chooser->currentNonControllableBikeIndex, 2);
    EXPECT_EQ(bikeDisplay(), (std::vector<bool>{false, false, true}));
    click("NextBike");
    EXPECT_EQ(chooser->currentNonControllableBikeIndex, 0);
}

// With a single entry both directions wrap onto the entry itself, and the rider must not end up
// hidden by its own step.
TEST_F(CharacterMotoSelectTest, OneRiderKeepsIndexZero) {
    build(1, 1);
    click("NextChar");
    EXPECT_EQ(chooser->currentCharacterIndex, 0);
    click("PrevChar");
    EXPECT_EQ(chooser->currentCharacterIndex, 0);
    EXPECT_TRUE(riders[0]->activeSelf());
}

// With nothing to wrap over, the index has to stay 0 and the lookup has to give null instead of
// reading an element of an empty list.
TEST_F(CharacterMotoSelectTest, EmptyListsCycleWithoutFault) {
    build(0, 0);
    chooser->NextCharacter();
    chooser->PreviousNonControllableBike();
    EXPECT_EQ(chooser->currentCharacterIndex, 0);
    EXPECT_EQ(chooser->GetSelectedControllableBike(), nullptr);
}

TEST_F(CharacterMotoSelectTest, SelectCharacterMovesWeatherPlayerAndRestartsBikeChoice) {
    build();
    click("NextChar");
    click("SelectChar");
    click("NextBike");
    click("NextBike");
    EXPECT_EQ(chooser->currentNonControllableBikeIndex, 2);
    click("PrevChar");
    click("SelectChar");  // choosing again starts the bikes over
    EXPECT_EQ(chooser->currentNonControllableBikeIndex, 0);
    EXPECT_EQ(bikeDisplay(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(shown("Selection/NextBike"));
    EXPECT_TRUE(shown("Selection/SelectBike"));
    // The weather player follows the latest selection: it went to Rider1 first and must now hang
    // under Rider0, at that rider's own origin.
    EXPECT_EQ(clima->transform().parent(), &riders[0]->transform());
    EXPECT_EQ(clima->transform().localPosition(), Vec3::zero());
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Personagem selecionado: Rider1", "Personagem selecionado: Rider0"}));
}

TEST_F(CharacterMotoSelectTest, SelectBikeActivatesTheRidersBikeDetachedInPlaceAndHidesScreen) {
    build();
    click("NextChar");
    click("SelectChar");
    click("NextBike");
    // Drops the line logged by the rider's selection, leaving just what SelectBike writes.
    log.clear();
    // Taken before the detach: with the screen at z 100 the bike is at (11, 0, 106) and the rider
    // at (1, 0, 100), and both must still be there afterwards.
    Vec3 bikeWorld = rideables[1][1]->transform().position();
    Vec3 riderWorld = riders[1]->transform().position();
    click("SelectBike");
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Moto selecionada: Display1", "Moto controlável ativada: Bike11"}));
    EXPECT_FALSE(displays[1]->activeSelf());
    // Checks the whole parent chain, which would fail if the bike were still under the screen that
    // has just been hidden.
    EXPECT_TRUE(rideables[1][1]->activeInHierarchy());
    EXPECT_EQ(rideables[1][1]->transform().parent(), nullptr);
    EXPECT_EQ(riders[1]->transform().parent(), nullptr);
    EXPECT_EQ(rideables[1][1]->transform().position(), bikeWorld);
    EXPECT_EQ(riders[1]->transform().position(), riderWorld);
    EXPECT_FALSE(screen.activeSelf());
    EXPECT_FALSE(rideables[0][1]->activeSelf());  // only the chosen rider's bike
    EXPECT_EQ(chooser->GetSelectedControllableBike(), rideables[1][1]);
}

// Calls the chooser directly because the first SelectBike hides the screen with the buttons. A
// second selection adds its bike and does not switch the first one off.
TEST_F(CharacterMotoSelectTest, SelectingTwiceLeavesBothBikesActive) {
    build();
    chooser->SelectCharacter();
    chooser->SelectBike();
    chooser->NextNonControllableBike();
    chooser->SelectBike();
    EXPECT_TRUE(rideables[0][0]->activeSelf());
    EXPECT_TRUE(rideables[0][1]->activeSelf());
}

// A rider without a rideable bike at the shown position: the error is logged before anything
// shows, and the screen stays as it was (display bike shown, screen up, no bike active).
TEST_F(CharacterMotoSelectTest, SelectBikeWithoutARideableBikeChangesNothing) {
    build();
    // Leaves rider 0 with position 0 only while three display bikes remain, so one step on shows a
    // bike that has no rideable match.
    chooser->characters[0].controllableBikes.resize(1);
    click("SelectChar");
    click("NextBike");
    log.clear();
    click("SelectBike");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("the rider has no rideable bike at position 1"), std::string::npos);
    EXPECT_EQ(bikeDisplay(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(screen.activeSelf());
    // The fixture's own list still holds all three bikes, including the two just dropped from the
    // chooser.
    for (auto* b : rideables[0]) EXPECT_FALSE(b->activeSelf());
    // Back to position 0, where a rideable bike exists, so the same button now succeeds.
    click("PrevBike");  // and the choice goes on
    click("SelectBike");
    EXPECT_TRUE(rideables[0][0]->activeSelf());
    EXPECT_FALSE(screen.activeSelf());
}
