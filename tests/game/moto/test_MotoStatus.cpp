/*
 * Drives MotoStatus through crashes, tipping over, parking and boarding by calling its handlers or
 * flipping its flags and then stepping a simulated world. dislodged and onBike act as the inputs:
 * a test changes one, and the frames that follow carry the change to the controller, body, wheels,
 * camera and panels. Tests that need those reactions first call make(), which wires the component
 * and runs past its start. Two tests instead use a MotoStatus attached to no object, and the last
 * one rides a complete rig over ground.
 */
#include <gtest/gtest.h>

#include "engine/core/Collision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scenes.h"
#include "game/moto/MotoController.h"
#include "game/moto/MotoStatus.h"
#include "BikeRig.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A bike with its controller, two wheel objects with sphere colliders, a ragdoll
// template standing inactive where the rider sits, and the panels, sound and
// camera the crash handling touches. The project has "Mask" on layer 8.
class MotoStatusTest : public test::TestWorld {
protected:
    // Declared ahead of the members that are added to it or parented under it, because members
    // initialise in declaration order.
    SceneObject& bike = world.createObject("Moto");
    RigidBody& rb = bike.addComponent<RigidBody>();
    BoxCollider& box = bike.addComponent<BoxCollider>();
    MotoController& controller = bike.addComponent<MotoController>();
    SceneObject& front = world.createObject("FrontWheel");
    SceneObject& rear = world.createObject("RearWheel");
    SceneObject& ragdoll = world.createObject("Ragdoll", &bike);
    SceneObject& restart = world.createObject("RestartPanel");
    SceneObject& controls = world.createObject("PanelDisable");
    SceneObject& fallen = world.createObject("FallenColliders", &bike);
    AudioSource& crashSound = world.createObject("CrashSound").addComponent<AudioSource>();
    Camera& camera = world.createObject("GameCamera").addComponent<Camera>();
    MotoStatus* status = nullptr;

    MotoStatusTest() {
        Project project = Project::minimal();
        // Named before make() starts the component, so that its maskLayer can come out as 8, which
        // the crash test checks first.
        project.layers[8] = "Mask";
        Scenes::install(world, project);
        bike.transform().setPosition({0, 1, 0});
        rb.gravityOn = false;
        // Differs from centerOfMassOffset below on purpose: after a crash the centre of mass must
        // equal this value, after recovery the other, so neither check can pass on a stale one.
        box.setCenter({0, 0.4f, 0.1f});
        controller.centerOfMassOffset = {0, -0.2f, 0};
        controller.motoGeometry.fPhysicsWheel = &front;
        controller.motoGeometry.rPhysicsWheel = &rear;
        front.addComponent<SphereCollider>();
        rear.addComponent<SphereCollider>();
        ragdoll.transform().setLocalPosition({0, 0.9f, -0.2f});
        ragdoll.setActive(false);
        restart.setActive(false);
        fallen.setActive(false);
        crashSound.playWhenEnabled = false;
        crashSound.clip = {"crash.wav", 3};
    }
    MotoStatus& make(bool onBike = true, bool withFallenColliders = false, bool withRagdoll = true) {
        // The component is added while the bike is inactive, so its references and onBike are in
        // place before activation lets it start.
        bike.setActive(false);
        auto& s = bike.addComponent<MotoStatus>();
        s.onBike = onBike;
        s.impactThreshold = 8;
        if (withRagdoll) s.ragdollPrefab = &ragdoll;
        if (withFallenColliders) s.inactiveColliders = &fallen;
        s.RestartPanel = &restart;
        s.dislodgedAudio = &crashSound;
        s.gameCamera = &camera;
        s.PanelDisable = &controls;
        bike.setActive(true);
        runFor(0.5f);  // the take-off ramps are over
        status = &s;
        return s;
    }
    // (3, 0, 4) has length 5 and normalises to (0.6, 0, 0.8), so the impact speed equals the
    // argument: hit(30) gives (18, 0, 24).
    static Collision hit(float speed) {
        Collision c;
        c.relativeVelocity = Vec3(3, 0, 4).normalized() * speed;
        return c;
    }
    // Counts live objects named like the template and leaves out the template itself by comparing
    // transform addresses, since the name alone can't tell them apart.
    size_t ragdollCopies() {
        size_t n = 0;
        for (auto& o : world.objects())
            if (!o->isDestroyed() && o->name == "Ragdoll" && &o->transform() != &ragdoll.transform()) ++n;
        return n;
    }
};

}  // namespace

TEST_F(MotoStatusTest, CollisionThrowsTheRiderOnlyStrictlyAboveTheThreshold) {
    struct Case {
        float speed;
        bool withRagdoll;
        bool thrown;
    };
    // The first two cases pin the boundary: exactly 8 does not throw, 8.01 does. The third shows
    // that even 50 has no effect while ragdollPrefab is unset.
    for (Case c : {Case{8.0f, true, false}, Case{8.01f, true, true}, Case{50.0f, false, false}}) {
        MotoStatus s;  // a detached status reads only its own fields here
        s.impactThreshold = 8;
        if (c.withRagdoll) s.ragdollPrefab = &ragdoll;
        s.onCollision(hit(c.speed));
        EXPECT_EQ(s.dislodged, c.thrown) << c.speed;
    }
}

TEST_F(MotoStatusTest, TipOverOnlyPastEightyFourDegreesNoseUp) {
    MotoStatus& s = make();
    // A child object does the pitching, so the bike itself stays level while Queda reads the
    // angle.
    auto& pitcher = world.createObject("Pitch", &bike);
    auto& queda = pitcher.addComponent<Queda>();
    queda.motoStatus = &s;
    struct Case {
        float pitch, heading;
        bool thrown;
    };
    // Negative pitch is nose up. -84 is still upright and -84.1 is over, at more than one heading
    // so that the yaw can't shift the limit; 85, nose down, must not throw.
    for (Case c : {Case{-84, 0, false}, Case{-84, 137, false}, Case{-84.1f, 0, true}, Case{-84.1f, 250, true},
                   Case{85, 0, false}, Case{-60, 0, false}}) {
        // Cleared for each case, otherwise a throw from the case before would carry over.
        s.dislodged = false;
        pitcher.transform().setEulerAngles({c.pitch, c.heading, 0});
        frames(1);
        EXPECT_EQ(s.dislodged, c.thrown) << c.pitch << " at heading " << c.heading;
    }
}

TEST_F(MotoStatusTest, CrashWithoutFallenCollidersAndRecovery) {
    MotoStatus& s = make();
    EXPECT_EQ(s.maskLayer, 8);
    EXPECT_TRUE(controller.enabled());
    // Taken before the crash. The fixture puts the bike at (0, 1, 0) and the template at local (0,
    // 0.9, -0.2), which is (0, 1.9, -0.2) in the world; the parentless copy must appear at that
    // same world position.
    Vec3 templateWorld = ragdoll.transform().position();
    uint32_t maskBit = 1u << 8;
    s.onCollision(hit(30));
    frames(1);
    // Read after the frame that handled the crash, as the base for the delayed steps below.
    double crashedAt = world.time().time;

    // At once: ragdoll copy, sound, controls hidden, mask dropped, centre of mass at the box.
    ASSERT_TRUE(s.instantiatedRagdoll);
    SceneObject& copy = *s.instantiatedRagdoll;
    EXPECT_EQ(copy.transform().parent(), nullptr);
    EXPECT_TRUE(copy.activeSelf());
    EXPECT_NEAR(distance(copy.transform().position(), templateWorld), 0, 1e-5f);
    EXPECT_EQ(copy.transform().localScale(), Vec3::one() * 1.16f);
    EXPECT_EQ(ragdoll.transform().localScale(), Vec3::one() * 1.16f);  // the template keeps it
    EXPECT_TRUE(crashSound.isPlaying());
    EXPECT_FALSE(controls.activeSelf());
    EXPECT_EQ(camera.cullingMask & maskBit, 0u);
    EXPECT_EQ(rb.centerOfMass, box.center());
    EXPECT_TRUE(front.getComponent<SphereCollider>()->enabled());  // wheels stay without fallen colliders

    // The controller goes off a quarter second later, not at once.
    runFor(float(crashedAt) + 0.23f);  // the last frame before the quarter second
    EXPECT_TRUE(controller.enabled());
    runFor(float(crashedAt) + 0.26f);
    EXPECT_FALSE(controller.enabled());

    // Back on after one second; the restart panel still comes at the two-second mark.
    s.dislodged = false;
    // One frame is enough to undo the immediate effects: the copy goes, the controls and mask
    // layer return, and the centre of mass moves back to the controller's offset.
    frames(1);
    EXPECT_FALSE(s.instantiatedRagdoll);
    EXPECT_EQ(ragdollCopies(), 0u);
    EXPECT_TRUE(controls.activeSelf());
    EXPECT_NE(camera.cullingMask & maskBit, 0u);
    EXPECT_EQ(rb.centerOfMass, controller.centerOfMassOffset);
    // Recovery does not cancel the pending panel. 1.98 and 2.01 bracket the two-second mark with
    // more than one 1/60 s frame between them.
    runFor(float(crashedAt) + 1.98f);
    EXPECT_FALSE(restart.activeSelf());
    EXPECT_TRUE(controller.enabled());
    runFor(float(crashedAt) + 2.01f);
    EXPECT_TRUE(restart.activeSelf());
}

TEST_F(MotoStatusTest, CrashWithFallenCollidersSwitchesAtOnce) {
    MotoStatus& s = make(true, true);
    // Setting the flag directly skips the speed and ragdoll checks of onCollision; the next frame
    // reacts to the flag itself.
    s.dislodged = true;
    frames(1);
    EXPECT_FALSE(controller.enabled());
    EXPECT_FALSE(front.getComponent<SphereCollider>()->enabled());
    EXPECT_FALSE(rear.getComponent<SphereCollider>()->enabled());
    EXPECT_TRUE(fallen.activeSelf());
    s.dislodged = false;
    frames(1);
    EXPECT_TRUE(controller.enabled());
    EXPECT_TRUE(front.getComponent<SphereCollider>()->enabled());
    EXPECT_FALSE(fallen.activeSelf());
    // Only two frames have passed since the crash, so the delayed panel can't be showing yet.
    EXPECT_FALSE(restart.activeSelf());
}

TEST_F(MotoStatusTest, NoMaskLayerSwitchesBitThirtyOne) {
    MotoStatus s;
    s.gameCamera = &camera;
    // -1 taken modulo 32 is 31, so hiding clears just the top bit, 0xFFFFFFFF to 0x7FFFFFFF, and
    // showing sets it again.
    s.maskLayer = -1;
    s.UpdateCameraMask(false);
    EXPECT_EQ(camera.cullingMask, 0x7FFFFFFFu);
    s.UpdateCameraMask(true);
    EXPECT_EQ(camera.cullingMask, 0xFFFFFFFFu);
}

TEST_F(MotoStatusTest, ParkingLeansTheBikeOntoItsStandAndFreezesIt) {
    MotoStatus& s = make();
    // A pitch of 3 and a heading of 40 go in so the checks below can tell that parking changes the
    // roll alone.
    bike.transform().setEulerAngles({3, 40, 0});
    s.onBike = false;
    runFor(world.time().time + 0.25f);
    EXPECT_LE(controller.customSteerAxis, -1.0f);  // full lock, overshot by the last step
    EXPECT_FALSE(controller.enabled());
    // Ends about 1.75 s after parking began, past the 1.4 s sequence, so the lean of 5 degrees and
    // the freeze are final.
    runFor(world.time().time + 1.5f);
    Vec3 e = bike.transform().eulerAngles();
    EXPECT_NEAR(e.z, 5, 1e-3f);
    EXPECT_NEAR(e.x, 3, 1e-3f);
    EXPECT_NEAR(e.y, 40, 1e-3f);
    EXPECT_EQ(rb.frozen(), freeze::All);

    s.onBike = true;
    frames(6);  // 0.1 s: half way
    // Half way from 5 to 0 is about 2.5 degrees; the loose bound only proves that the bike rises
    // gradually instead of snapping upright.
    EXPECT_GT(bike.transform().eulerAngles().z, 0.5f);
    runFor(world.time().time + 0.2f);
    e = bike.transform().eulerAngles();
    // Euler angles are read in 0 to 360, so a roll of -0.001 appears as 359.999; subtracting 360
    // brings it back next to zero.
    EXPECT_NEAR(e.z < 180 ? e.z : e.z - 360, 0, 1e-3f);
    EXPECT_NEAR(e.y, 40, 1e-3f);
    EXPECT_TRUE(controller.enabled());
    EXPECT_EQ(rb.frozen(), freeze::None);
}

namespace {
using BikeStandRideTest = test::TestWorld;
}

// A bike parked at scene start (onBike false) runs its 1.4 s parking sequence; a rider who
// boards at 0.5 s must be able to ride at 2 s: the sequence's later steps leave the bike
// alone (not switched off, not leaned, not frozen).
TEST_F(BikeStandRideTest, BoardingDuringTheParkingAtStartLeavesTheBikeRideable) {
    test::BikeRig::ground(world);
    test::BikeRig rig(world);
    rig.moto->engineSettings.torque = 80;
    rig.moto->engineSettings.topSpeed = 28;
    rig.moto->engineSettings.accelerationCurve = Curve::linear(0, 1300, 1, 1000);
    rig.bike->setActive(false);
    auto& status = rig.bike->addComponent<MotoStatus>();
    status.onBike = false;
    rig.bike->setActive(true);

    runFor(0.5f);
    EXPECT_FALSE(rig.moto->enabled());  // parking: the controller went off at 0.2 s
    // Boarding falls between the controller going off at 0.2 s and the end of the sequence at 1.4
    // s, when later parking steps are still pending.
    status.onBike = true;
    // Runs to 2 s on the world clock, beyond the last parking step, so a step that still acted
    // would show in the checks below.
    runFor(2.0f);
    EXPECT_TRUE(rig.moto->enabled());
    EXPECT_EQ(rig.body->frozen(), freeze::None);
    const float roll = rig.bike->transform().eulerAngles().z;
    EXPECT_NEAR(roll > 180 ? roll - 360 : roll, 0, 1.0f);

    // Full throttle from 2 s to 4 s must carry the bike more than 3 units along z, which a frozen
    // body or a disabled controller would prevent.
    const float z0 = rig.bike->transform().position().z;
    world.input().setAxis("Vertical", 1);
    runFor(4.0f);
    EXPECT_GT(rig.bike->transform().position().z - z0, 3.0f);
    EXPECT_EQ(rig.body->frozen(), freeze::None);
}
