#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "game/characters/CharacterSelection.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Stands in for the character advert unlock: all the chooser knows of it is its flag.
struct AdvertFlag : Component {
    bool adButtonActive = true;
};
// The chooser cannot know a type private to this test, so the flag is registered under the name by
// which it can be found.
ZAV_COMPONENT(AdvertFlag) { t.field("adButtonActive", &AdvertFlag::adButtonActive); }

class CharacterSelectionTest : public test::TestWorld {
protected:
    // Holds everyone made, in slot order, including the object whose slot is left empty. The
    // pointers do not own; the world does.
    std::vector<SceneObject*> people;
    SceneObject& panel = world.createObject("Painel");
    SceneObject& environment = world.createObject("Ambiente");
    AdvertFlag& advert = world.createObject("Anuncio").addComponent<AdvertFlag>();
    CharacterSelection* chooser = nullptr;

    // `count` characters, all active as a scene might leave them, with slot `empty` left empty.
    CharacterSelection& make(int count, int index, int empty = -1) {
        auto& o = world.createObject("Selecao");
        // The object stays inactive while its fields are filled and is switched on at the end, so
        // the chooser starts with its whole wiring in place.
        o.setActive(false);
        chooser = &o.addComponent<CharacterSelection>();
        for (int i = 0; i < count; ++i) {
            auto& p = world.createObject("P" + std::to_string(i));
            p.transform().setPosition({float(i) * 3, 0, 5});
            people.push_back(&p);
            if (i == empty) p.setActive(false);  // not in the list: stays out of the way
            chooser->characters.emplace_back(i == empty ? nullptr : &p);
        }
        chooser->currentCharacterIndex = index;
        chooser->uiPanel = &panel;
        chooser->environment = &environment;
        chooser->rewardedScript = &advert;
        environment.transform().setPosition({1, 2, 3});
        o.setActive(true);
        frames(1);
        return *chooser;
    }
    // Gives one flag per created person rather than per slot, so an empty slot still has a place
    // in the expected lists.
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (auto* p : people) out.push_back(p->activeSelf());
        return out;
    }
};

TEST_F(CharacterSelectionTest, StartShowsOnlyTheAuthoredIndexAndStepsWrapBothWays) {
    auto& c = make(3, 2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    // From index 2 of 3 the next step wraps to 0, and the step back below wraps from 0 to 2.
    c.NextCharacter();
    EXPECT_EQ(c.currentCharacterIndex, 0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    // The step just made has already cleared the flag, so it is set again to show that stepping
    // back clears it too.
    advert.adButtonActive = true;
    c.PreviousCharacter();
    EXPECT_EQ(c.currentCharacterIndex, 2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(advert.adButtonActive);  // every step clears the advert button
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(CharacterSelectionTest, AnEmptySlotShowsNobodyAndHoldsBothSteps) {
    auto& c = make(3, 0, /*empty=*/1);
    // Stepping onto the empty slot is allowed and hides person 0; it is leaving it that fails, in
    // both directions.
    c.NextCharacter();
    EXPECT_EQ(c.currentCharacterIndex, 1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    advert.adButtonActive = true;
    c.NextCharacter();
    c.PreviousCharacter();
    EXPECT_EQ(c.currentCharacterIndex, 1);
    EXPECT_TRUE(advert.adButtonActive);  // a step that did nothing leaves the advert alone
    c.SelectCharacter();                 // confirming nobody does nothing
    EXPECT_FALSE(c.selectedCharacter);
    EXPECT_TRUE(panel.activeSelf());
}

TEST_F(CharacterSelectionTest, FirstConfirmationKeepsEveryoneSecondRemovesTheOthers) {
    auto& c = make(3, 1);
    c.SelectCharacter();
    EXPECT_EQ(c.selectedCharacter.get(), people[1]);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(environment.transform().parent(), &people[1]->transform());
    // Person 1 stands at (3, 0, 5), so keeping the world position means the new parent's offset is
    // taken out of the environment's local one.
    EXPECT_EQ(environment.transform().position(), Vec3(1, 2, 3));  // world position kept
    for (auto* p : people) EXPECT_FALSE(p->isDestroyed());

    c.NextCharacter();  // stepping still works once chosen, but the choice stays
    EXPECT_EQ(c.selectedCharacter.get(), people[1]);
    // The index is now 2 but the choice is still person 1, so the second confirmation spares the
    // chosen one and not the one being shown.
    c.SelectCharacter();
    EXPECT_TRUE(people[0]->isDestroyed());
    EXPECT_FALSE(people[1]->isDestroyed());
    EXPECT_TRUE(people[2]->isDestroyed());
    // Removal destroys the objects but keeps their slots, so the indices stay valid.
    EXPECT_EQ(c.characters.size(), 3u);
    c.SelectCharacter();  // destroyed slots read as empty: nothing more happens
    frames(1);
    EXPECT_FALSE(c.characters[0]);
}

TEST_F(CharacterSelectionTest, AnIndexOutsideTheListOrAnEmptyListIsOneWarningAndAnEmptySlot) {
    // One past the end, below zero, and index 0 of an empty list.
    for (auto [count, index] : {std::pair{3, 3}, {3, -1}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(count) + " characters, index " + std::to_string(index));
        // The world keeps the people of earlier cases, so the list is emptied to check just those
        // of this case.
        people.clear();
        log.clear();
        auto& c = make(count, index);
        EXPECT_EQ(log.texts().size(), 1u);
        for (auto* p : people) EXPECT_FALSE(p->activeSelf());
        c.NextCharacter();
        c.PreviousCharacter();
        c.SelectCharacter();
        // The bad index is left as authored instead of being clamped, and the calls above add
        // nothing to the single warning from the start.
        EXPECT_EQ(c.currentCharacterIndex, index);
        EXPECT_FALSE(c.selectedCharacter);
        EXPECT_EQ(log.texts().size(), 1u);
    }
}

}  // namespace
