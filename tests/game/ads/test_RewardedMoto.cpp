// The rider and bike advert buttons sharing one advert, the wrapped select buttons, and the
// refuel panel.
#include <gtest/gtest.h>

#include "game/ads/RewardedMoto.h"
#include "game/moto/CharacterMotoSelect.h"
#include "platform/vehicles/VehicleController.h"
#include "tests/game/ads/AdsFixture.h"

using namespace zav;
using Lines = std::vector<std::string>;

namespace {
// Three riders with a rideable bike for each of two display bikes; the last rider lacks its
// second bike.
class RewardedMotoTest : public test::AdsFixture {
public:
    // The buttons, the chooser and the advert component exist before this body runs, because the
    // member initialisers below create them first; the body fills in the lists and the wiring.
    RewardedMotoTest() {
        chooser.setEnabled(false);  // its screen is not under test: only its indices and selects
        for (int b = 0; b < 2; ++b) chooser.nonControllableBikes.emplace_back(&world.createObject("Display" + std::to_string(b)));
        for (int r = 0; r < 3; ++r) {
            MotoSelection::CharacterData d;
            d.character = &world.createObject("Rider" + std::to_string(r));
            // Names carry the rider and then the bike, so Moto10 is rider 1 with display bike 0.
            // Rider 2 stops at Moto20.
            for (int b = 0; b < (r == 2 ? 1 : 2); ++b)
                d.controllableBikes.emplace_back(&world.createObject("Moto" + std::to_string(r) + std::to_string(b)));
            chooser.characters.push_back(d);
        }
        moto.characterAdButton = &riderButton;
        moto.bikeAdButton = &bikeButton;
        moto.characterSelectScript = &chooser;
        // Both buttons start hidden, so one found showing in a test was put there by the component
        // under test.
        riderButton.setActive(false);
        bikeButton.setActive(false);
    }
    // The rider's button comes first and the bike's second; the expected pairs below read in that
    // order.
    std::pair<bool, bool> shown() const { return {riderButton.activeSelf(), bikeButton.activeSelf()}; }

    CharacterMotoSelect& chooser = world.createObject("Chooser").addComponent<CharacterMotoSelect>();
    SceneObject& riderButton = world.createObject("RiderAd");
    SceneObject& bikeButton = world.createObject("BikeAd");
    RewardedMoto& moto = world.createObject("RewardedMoto").addComponent<RewardedMoto>();
};
}  // namespace

TEST_F(RewardedMotoTest, OneAdvertServesBothButtonsAndAUsedOneOnlyWarns) {
    // The load takes until frame 93, as the log test below pins, so from here an advert is ready
    // and the selected indices alone decide the buttons.
    frames(93);
    EXPECT_EQ(shown(), std::pair(false, false));
    chooser.currentCharacterIndex = 1;
    frames(1);
    EXPECT_EQ(shown(), std::pair(true, false));
    chooser.currentCharacterIndex = 0;
    frames(1);
    EXPECT_EQ(shown(), std::pair(false, false));

    chooser.currentCharacterIndex = 2;
    frames(1);
    moto.ShowRewardedAdForCharacter();
    // Frame 96 asks for the advert and frame 398 is reached here, by when the reward has been
    // given and the rider's button hidden.
    frames(302);
    EXPECT_EQ(shown(), std::pair(false, false)) << "the rider's reward hides the rider button";
    EXPECT_TRUE(moto.characterAdButtonActive) << "and the flag stays";
    chooser.currentNonControllableBikeIndex = 1;
    // This is frame 399, the number the warning below carries: 93 + 1 + 1 + 1 + 302 + 1.
    frames(1);
    EXPECT_EQ(shown(), std::pair(false, true));
    // Taking the log also empties it, so the next take holds just what the bike request writes.
    take();
    moto.ShowRewardedAdForBike();
    EXPECT_EQ(take(), Lines{"399 warning: Rewarded ad is not ready yet."});
    // A first load is done by frame 93, yet 400 more frames neither hide the bike button nor bring
    // the rider's back.
    frames(400);
    EXPECT_EQ(shown(), std::pair(false, true)) << "the button stays";

    // No frame runs between this call and the checks, so the log lines and the button change come
    // from the call itself. The first line gives the index and the second the object's name.
    moto.SelectCharacter();
    EXPECT_EQ(take(), (Lines{"799 info: Personagem selecionado: 2", "799 info: Personagem selecionado: Rider2"}));
    EXPECT_TRUE(riderButton.activeSelf()) << "shown again at once";
}

TEST_F(RewardedMotoTest, TheLoadIsPostedWholeAndTheRewardLogsInTheTaskThatHidesTheButton) {
    frames(93);
    const Lines lines = take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "31 info: Ads Initialised !!");
    EXPECT_EQ(lines[1], "32 info: Loading the rewarded ad.");
    // Searching backwards from position 0 makes this a prefix test, which leaves the rest of the
    // response text open.
    EXPECT_EQ(lines[2].rfind("93 info: Rewarded ad loaded with response: {", 0), 0u);

    // Each extra fixture has its own world, log and frame count, so its load also ends at frame
    // 93. The setting is changed before the first frame, ahead of the load.
    RewardedMotoTest failing;
    failing.sdk().settings().loadError = "Network error";
    failing.frames(93);
    EXPECT_EQ(failing.take().back(), "93 error: Rewarded ad failed to load with error: Network error");
    RewardedMotoTest unfilled;
    unfilled.sdk().settings().fill = false;
    unfilled.frames(93);
    // An unfilled request fails with no error text, so the line ends after the colon and its
    // space.
    EXPECT_EQ(unfilled.take().back(), "93 error: Rewarded ad failed to load with error: ");
}

TEST_F(RewardedMotoTest, SelectingABikeTheSceneLacksLogsTheMessageEmptyAndGoesOn) {
    frames(1);
    chooser.currentCharacterIndex = 2;
    chooser.currentNonControllableBikeIndex = 1;  // rider 2 has no second bike
    // Drops what the first frame logged, so the next take shows the lines of SelectBike alone.
    take();
    // The exception comes last: the info line with its empty name and the button update have both
    // happened by the time it leaves.
    EXPECT_THROW(moto.SelectBike(), std::exception) << "the chooser's own select reports the missing bike";
    EXPECT_EQ(take(), Lines{"1 info: Moto selecionada: "});
    EXPECT_EQ(shown(), std::pair(true, true)) << "the visibility update ran before the chooser's select";

    chooser.currentCharacterIndex = 1;
    moto.SelectBike();
    // Rider 1 does have a second bike, so the same display index now gives a name. Only the first
    // line is compared.
    EXPECT_EQ(take()[0], "1 info: Moto selecionada: Moto11");
}

TEST_F(RewardedMotoTest, WithoutTheChooserOrTheControllerOneErrorEach) {
    moto.characterSelectScript = nullptr;
    FuelAds& fuel = world.createObject("Fuel").addComponent<FuelAds>();
    // Sixty frames and the calls after them must still give one error for each component, so a
    // missing reference is not reported again per frame or per call.
    frames(60);
    moto.SelectCharacter();
    moto.SelectBike();
    fuel.Fuel();
    Lines lines = take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("error: RewardedMoto") != std::string::npos; }), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("error: FuelAds") != std::string::npos; }), 1);
}

TEST_F(RewardedMotoTest, AnEmptyTankShowsTheRefuelPanelAndFuelFillsAndRestarts) {
    SceneObject& truck = world.createObject("Truck");
    VehicleController& car = truck.addComponent<VehicleController>();
    SceneObject& panel = world.createObject("FuelCanvas");
    FuelAds& fuel = world.createObject("Fuel").addComponent<FuelAds>();
    fuel.carControllerScript = &car;
    fuel.fuelCanvas = &panel;
    frames(2);
    EXPECT_FALSE(panel.activeSelf()) << "hidden at start";
    // The tank is emptied and the engine stopped by hand, and one frame is enough for the
    // component to notice and show the panel.
    car.fuel = 0;
    car.StopEngine();
    frames(1);
    EXPECT_TRUE(panel.activeSelf());
    fuel.Fuel();
    EXPECT_EQ(car.fuel, 60);
    EXPECT_TRUE(car.engineRunning);
    frames(1);
    EXPECT_TRUE(panel.activeSelf()) << "the scene hides it";
}
