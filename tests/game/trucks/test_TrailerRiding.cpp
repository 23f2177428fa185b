// Riding on a trailer, uncoupling it with D, and the objects that hang themselves
// under the truck, the trailer or a given object.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/trucks/TrailerRiding.h"
#include "platform/character/WalkingCharacter.h"
#include "platform/vehicles/Trailer.h"
#include "platform/vehicles/VehicleController.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// One physics step per frame: the anchor is moved by hand between frames.
class EntrarCarretaTest : public test::TestWorld {
protected:
    EntrarCarretaTest() {
        world.time().fixedDelta = 1.0f / 50;
        anchor.transform().setPosition({2, 1, 0});
        volume.addComponent<BoxCollider>().setTrigger(true);
        frames(1);
    }
    // A walking player standing still (no gravity, no input) at `at`.
    Collider& walker(const char* name, Vec3 at, bool tagged = true, bool controller = true) {
        SceneObject& o = world.createObject(name);
        o.transform().setPosition(at);
        auto& rb = o.addComponent<RigidBody>();
        rb.gravityOn = false;
        auto& c = o.addComponent<CapsuleCollider>();
        if (controller) o.addComponent<WalkingCharacter>().inputEnabled = false;
        // The tag goes on before the frame runs: a walker created inside the volume may be
        // reported by the physics in that very frame, and without its tag it would not count as a
        // player.
        o.tag = tagged ? "Player" : "Untagged";
        frames(1);
        return c;
    }
    void step() { world.step(1.0f / 50); }

    SceneObject& anchor = world.createObject("Ancora");
    SceneObject& volume = world.createObject("Carroceria");
    // The lambda uses volume and anchor, so this member has to stay declared after both of them.
    // The anchor is assigned before the first frame, so the component does not start without one.
    EntrarCarreta& riding = [this]() -> EntrarCarreta& {
        auto& e = volume.addComponent<EntrarCarreta>();
        e.anchor = &anchor;
        return e;
    }();
};

}  // namespace

TEST_F(EntrarCarretaTest, TheCarriedPlayerFollowsTheAnchorsDisplacementAndTurnButIsNotSwungAboutIt) {
    Collider& p = walker("Jogador", {5, 1, 3});
    anchor.transform().setPosition({2, 1, 4});  // moved before the player came in: not carried
    riding.onTriggerEnter(p);
    // This step only takes the anchor's present pose as the reference. Measured from the anchor's
    // old place at z 0, the player would jump from z 3 to z 7.
    step();
    EXPECT_EQ(p.transform().position(), Vec3(5, 1, 3)) << "the first step after entering moves nothing";

    anchor.transform().setPosition({2, 1, 5});  // one unit forward
    step();
    EXPECT_NEAR(distance(p.transform().position(), Vec3(5, 1, 4)), 0, 1e-5);

    Quat before = p.transform().rotation();
    // The player stands at (3, 0, -1) from the anchor. Swinging that offset by 90 degrees about y
    // would give (-1, 0, -3) and put the player at (1, 1, 2); only the rotation is passed on, so
    // the position has to stay (5, 1, 4).
    anchor.transform().setRotation(Quat::euler(0, 90, 0));  // a quarter turn in place
    step();
    EXPECT_NEAR(distance(p.transform().position(), Vec3(5, 1, 4)), 0, 1e-5) << "turned, not swung";
    EXPECT_NEAR(angle(p.transform().rotation(), Quat::euler(0, 90, 0) * before), 0, 0.01);

    riding.onTriggerLeave(p);
    anchor.transform().setPosition({2, 1, 9});
    step();
    EXPECT_NEAR(distance(p.transform().position(), Vec3(5, 1, 4)), 0, 1e-5) << "idle once the player left";
}

TEST_F(EntrarCarretaTest, OnlyAPlayerWithTheCharacterControllerIsCarriedAndTheLastOneInWins) {
    struct Case {
        bool tagged, controller, carried;
    };
    int n = 0;
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        std::string name = "Caso" + std::to_string(n++);
        Collider& col = walker(name.c_str(), {0, 1, 0}, c.tagged, c.controller);
        // walker() has already run a frame near the volume, so player may hold something from that
        // frame or from the case before. Clearing it leaves the direct call as the one source of
        // the result.
        riding.player.reset();
        riding.onTriggerEnter(col);
        EXPECT_EQ(riding.player.get() == &col.object(), c.carried) << name;
    }

    Collider& first = walker("Primeiro", {0, 1, 0});
    Collider& second = walker("Segundo", {1, 1, 0});
    riding.onTriggerEnter(first);
    riding.onTriggerEnter(second);
    // The second entry has already replaced the first player, so a leave counts just when it comes
    // from the player now being carried.
    riding.onTriggerLeave(first);
    EXPECT_EQ(riding.player.get(), &second.object()) << "the first one's leaving does not stop the carrying";
}

TEST_F(EntrarCarretaTest, ARealTriggerVolumeCarriesThePlayerStandingInIt) {
    Collider& p = walker("Jogador", {0, 0.5f, 0});
    // The entry and the reference pose both have to be in place before the anchor moves; otherwise
    // the single step below would only take the reference and leave z at 0 instead of 0.25.
    frames(2);
    ASSERT_EQ(riding.player.get(), &p.object()) << "the physics reported the entry";
    anchor.transform().setPosition({2, 1, 0.25f});
    step();
    EXPECT_NEAR(p.transform().position().z, 0.25f, 1e-5);
}

namespace {
class TrailerPartsTest : public test::TestWorld {
protected:
    // A frame with the key down and one with it up make every call a separate press; left down,
    // the next call would bring no new key edge.
    void pressD() {
        world.input().setKey("D", true);
        frames(1);
        world.input().setKey("D", false);
        frames(1);
    }
    size_t count(std::string_view text) const {
        size_t n = 0;
        for (auto& t : log.texts()) n += t == text;
        return n;
    }
};
}  // namespace

TEST_F(TrailerPartsTest, DetachWithoutATrailerWarnsAtStartAndAtEveryPress) {
    world.createObject("Desengate").addComponent<Detach>();
    frames(1);
    pressD();
    pressD();
    EXPECT_EQ(count("Nenhum objeto com TrailerCoupling encontrado na cena."), 3u);
}

TEST_F(TrailerPartsTest, DetachUncouplesTheTrailerFoundAtStartAndASecondPressChangesNothing) {
    SceneObject& t = world.createObject("Carreta");
    t.addComponent<RigidBody>().gravityOn = false;
    auto& trailer = t.addComponent<Trailer>();
    trailer.coupleWhenActivated = false;
    auto& detach = world.createObject("Desengate").addComponent<Detach>();
    frames(1);
    ASSERT_EQ(detach.truckTrailer.get(), &trailer);
    trailer.coupled = true;  // as a coupling would leave it
    pressD();
    EXPECT_FALSE(trailer.coupled);
    pressD();
    EXPECT_FALSE(trailer.coupled);
    EXPECT_EQ(count("Carreta desengatada."), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TrailerPartsTest, FindersHangTheirObjectUnderTheFirstTruckOrTrailerOrLogTheirError) {
    SceneObject& a = world.createObject("Luz1");
    a.addComponent<FindParentObject>();
    SceneObject& b = world.createObject("Luz2");
    b.addComponent<FindTrailer>();
    frames(1);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Nenhum objeto com o script TruckController foi encontrado na cena.",
                                                     "Nenhum objeto com o script TrailerCoupling foi encontrado na cena."}));

    // Replacing worldPtr destroys the world it held, so everything from here on goes through w.
    worldPtr = std::make_unique<World>();
    World& w = *worldPtr;
    SceneObject& truck = w.createObject("Caminhao");
    truck.transform().setPosition({3, 0, 3});
    truck.addComponent<TruckController>();
    SceneObject& trailer = w.createObject("Carreta");
    trailer.addComponent<Trailer>().coupleWhenActivated = false;
    SceneObject& hidden = w.createObject("Outro");
    hidden.addComponent<TruckController>();
    hidden.setActive(false);
    SceneObject& c = w.createObject("Luz3");
    c.transform().setPosition({1, 2, 3});
    c.addComponent<FindParentObject>();
    SceneObject& d = w.createObject("Luz4");
    d.addComponent<FindTrailer>();
    w.step(1.0f / 60);
    EXPECT_EQ(c.transform().parent(), &truck.transform());
    // Hanging keeps the world position. Had (1, 2, 3) been kept as the local position under the
    // truck at (3, 0, 3), the light would now stand at (4, 2, 6).
    EXPECT_EQ(c.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(d.transform().parent(), &trailer.transform());
}

TEST_F(TrailerPartsTest, SetParentHangsItsObjectAfterTwoSecondsOfGameTime) {
    SceneObject& parent = world.createObject("Cabine");
    parent.transform().setPosition({0, 5, 0});
    SceneObject& flag = world.createObject("Bandeira");
    flag.addComponent<SetParent>().parentObject = &parent;
    SceneObject& lone = world.createObject("Sozinha");
    lone.addComponent<SetParent>();
    frames(1);
    // Frames at time scale 0 must not use up the two seconds, which is why the flag is still loose
    // after the 1.9 seconds that follow.
    world.time().timeScale = 0;
    frames(300);
    world.time().timeScale = 1;
    runFor(1.9f);
    EXPECT_EQ(flag.transform().parent(), nullptr);
    runFor(2.05f);
    EXPECT_EQ(flag.transform().parent(), &parent.transform());
    // The flag keeps its place in the world although the cabin is at height 5, so its local height
    // becomes -5. Without a parentObject, Sozinha stays at the root and logs nothing.
    EXPECT_EQ(flag.transform().position(), Vec3::zero());
    EXPECT_EQ(lone.transform().parent(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}
