/*
 * Tests hitching a ride on a moving car and hiding the hitched figure from the cameras. A player
 * who touches the car's side trigger is frozen and carried along with the trigger switched off;
 * the release button detaches and straightens the rider, and the trigger returns two seconds
 * later. The toggle tests click a button that clears and restores one layer bit in the culling
 * masks of the cameras found at start. The last test combines the ride with a car that follows
 * waypoints.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/crowd/HitchingRides.h"
#include "game/crowd/RouteFollower.h"
#include "support/TestWorld.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {

constexpr float kDt = 0.02f;

// A kinematic vehicle driving along +z with a hitch trigger on its side; walkers stand in its way.
class PongarTest : public test::TestWorld {
protected:
    SceneObject& car = world.createObject("Carro");
    RigidBody& carBody = car.addComponent<RigidBody>();
    SceneObject& hitch = world.createObject("Pongar", &car);
    SceneObject& point = world.createObject("PontoPongar", &car);
    Button& release = world.createObject("Liberar").addComponent<Button>();
    SceneObject& pongador = world.createObject("Pongador");
    Pongar* pongar = nullptr;
    PongarTest() {
        // The fixed step equals the frame length used by these tests, so physics keeps pace with
        // the frames. Gravity is off because there is no ground: walkers must stay at the height
        // where they are placed.
        world.time().fixedDelta = kDt;
        Physics::setGravity(world, {});
        car.tag = "Car";
        carBody.kinematic = true;
        hitch.transform().setLocalPosition({2, 0, 0});
        hitch.addComponent<BoxCollider>().setTrigger(true);
        point.transform().setLocalPosition({2, 1, 0});
        pongar = &hitch.addComponent<Pongar>();
        pongar->parentTransform = &point.transform();
        pongar->liberarJogadorButton = &release;
        pongar->Pongador = &pongador;
    }
    // The starting freeze mask, PositionY, differs from both All (riding) and Rotation (released),
    // so a test can tell from the mask alone whether a body was caught, released or left
    // untouched.
    RigidBody& walker(const char* name, Vec3 at) {
        SceneObject& p = world.createObject(name);
        p.tag = "Player";
        p.transform().setLocalPosition(at);
        p.addComponent<BoxCollider>();
        auto& b = p.addComponent<RigidBody>();
        b.setFrozen(freeze::PositionY);  // whatever it was before the ride
        return b;
    }
    Collider& trigger() { return *hitch.getComponent<Collider>(); }
    // Moves the car 0.1 units before each frame, which is 5 units per second at this step. 60
    // steps bring the hitch from z = 0 to z = 6, where the rider waits; 20 more add 2 units.
    void drive(int steps) {
        for (int i = 0; i < steps; ++i) {
            car.transform().translate({0, 0, 0.1f});
            frames(1, kDt);
        }
    }
};

TEST_F(PongarTest, ACaughtPlayerRidesAlongAndIsReleasedUprightWithOnlyItsRotationFrozen) {
    RigidBody& first = walker("Player", {-30, 0, 0});  // found at start, never caught
    // The second walker separates the two references: player keeps the one found at start, while
    // caughtBody names whoever the trigger touched. The release must act on the caught one.
    RigidBody& rider = walker("Jogador2", {2, 0, 6});  // in the car's way
    frames(1, kDt);
    EXPECT_EQ(pongar->player.get(), &first.object());
    drive(60);
    ASSERT_EQ(pongar->caughtBody.get(), &rider);
    EXPECT_EQ(rider.frozen(), freeze::All);
    EXPECT_FALSE(trigger().enabled());
    Vec3 before = rider.object().transform().position();
    drive(20);  // it moves with the car
    EXPECT_NEAR(rider.object().transform().position().z - before.z, 2.0f, 0.05f);

    // The rider turns with the car, so it is tilted too. Release must clear pitch and roll but
    // keep the heading: (15, 40, -10) becomes (0, 40, 0).
    car.transform().setEulerAngles({15, 40, -10});  // the car tilts the rider
    frames(1, kDt);
    release.click();
    EXPECT_EQ(rider.frozen(), freeze::Rotation);  // the caught one, not the player found at start
    EXPECT_EQ(first.frozen(), freeze::PositionY);
    EXPECT_EQ(rider.object().transform().parent(), nullptr);
    Vec3 e = rider.object().transform().eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    EXPECT_NEAR(e.y, 40, 0.1f);
    EXPECT_FALSE(pongador.activeSelf());
}

TEST_F(PongarTest, TheTriggerComesBackExactlyTwoSecondsAfterTheRelease) {
    // Stands at the hitch's own position, so it is caught without driving.
    RigidBody& rider = walker("Player", {2, 0, 0});
    frames(2, kDt);
    ASSERT_EQ(pongar->caughtBody.get(), &rider);
    double released = world.time().time;
    release.click();
    pongar->onTriggerEnter(*rider.object().getComponent<Collider>());  // would it catch? the trigger is off
    EXPECT_FALSE(trigger().enabled());
    while (!trigger().enabled()) frames(1, kDt);
    // The trigger can only come back on a frame boundary, so it may be up to one step late. The
    // next check forbids it being early, apart from the rounding of about a hundred added steps.
    EXPECT_NEAR(world.time().time - released, 2.0, kDt);
    EXPECT_GE(world.time().time - released, 2.0 - 1e-4);
}

TEST_F(PongarTest, ReleaseFromAnyStateAndTheMessagesOfMissingSettings) {
    pongar->Pongador = nullptr;
    RigidBody& p = walker("Player", {-30, 0, 0});
    frames(1, kDt);
    release.click();  // nobody rides: the player is still set right
    EXPECT_EQ(p.frozen(), freeze::Rotation);
    EXPECT_EQ(logTexts(), Strings{"O objeto Pongador não foi atribuído no Inspector."});

    log.clear();
    // Without a transform to attach to, the catch must be refused before the body is touched, so
    // the walker keeps its own mask. Three frames in contact still give a single message.
    pongar->parentTransform = nullptr;
    RigidBody& q = walker("Outro", {2, 0, 0});
    frames(3, kDt);
    EXPECT_EQ(q.frozen(), freeze::PositionY);  // not caught
    EXPECT_EQ(logTexts(), Strings{"Pongar em 'Carro/Pongar': 'parentTransform' não foi atribuído."});

    SceneObject& bare = world.createObject("Sem");
    // Nothing is assigned here, yet only the button is reported in the first frame; the messages
    // for the other two settings belong to the release and the catch tested above.
    bare.addComponent<Pongar>();
    log.clear();
    frames(1, kDt);
    EXPECT_EQ(logTexts(), Strings{"O botão 'Liberar Jogador' não foi atribuído no Inspector."});
}

class ToggleTest : public test::TestWorld {};

TEST_F(ToggleTest, TwoClicksRestoreTheMasksAndTheButtonShowsTheState) {
    SceneObject& c1 = world.createObject("Cam1");
    c1.tag = "MainCamera";
    Camera& cam1 = c1.addComponent<Camera>();
    // A patterned mask shows that the other bits survive. Bit 9 is 0x200, so the second byte goes
    // from 0F to 0D and back, giving 0x0F0F0D0F in between.
    cam1.cullingMask = 0x0F0F0F0Fu;
    SceneObject& c2 = world.createObject("Cam2");
    c2.tag = "MainCamera";
    Camera& cam2 = c2.addComponent<Camera>();
    SceneObject& late = world.createObject("Cam3");
    late.tag = "MainCamera";
    late.setActive(false);
    Camera& cam3 = late.addComponent<Camera>();
    SceneObject& ui = world.createObject("BotaoRender");
    Button& button = ui.addComponent<Button>();
    Image& image = ui.addComponent<Image>();
    SceneObject& check = world.createObject("Verificado");
    // Hidden from the start, so the first click, which turns rendering off, must leave it hidden,
    // and the second must show it.
    check.setActive(false);
    auto& t = world.createObject("Toggle").addComponent<TogglePongadorRender>();
    t.renderButton = &button;
    t.renderButtonImage = &image;
    t.spriteAtivo = "sprites/on.png";
    t.spriteDesativado = "sprites/off.png";
    t.botaoVerificado = &check;
    // The cameras are collected during this frame, so the inactive third one is left out and keeps
    // its full mask after the click.
    frames(1);
    // No project in a bare world: the bit comes from slot 9 by hand.
    t.pongadorLayerMask = 1 << 9;
    EXPECT_EQ(image.sprite, "sprites/on.png");
    late.setActive(true);  // became active after the search: not included
    button.click();
    EXPECT_EQ(cam1.cullingMask, 0x0F0F0D0Fu);
    EXPECT_EQ(cam2.cullingMask, ~(1u << 9));
    EXPECT_EQ(cam3.cullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(image.sprite, "sprites/off.png");
    EXPECT_FALSE(check.activeSelf());
    button.click();
    EXPECT_EQ(cam1.cullingMask, 0x0F0F0F0Fu);
    EXPECT_EQ(cam2.cullingMask, 0xFFFFFFFFu);
    EXPECT_TRUE(check.activeSelf());
}

TEST_F(ToggleTest, TheSecondCheckHidesTheButtonAndMissingCamerasAreSearchedEachFrame) {
    SceneObject& ui = world.createObject("BotaoRender");
    Button& button = ui.addComponent<Button>();
    SceneObject& other = world.createObject("Verificado2");
    auto& t = world.createObject("Toggle").addComponent<TogglePongadorRender>();
    t.renderButton = &button;
    t.botaoVerificado2 = &other;
    frames(1);
    EXPECT_FALSE(ui.activeSelf());
    // The button is the opposite of this object's active state, followed frame by frame: it was
    // hidden while the object was active and returns one frame after the object is hidden.
    other.setActive(false);
    frames(1);
    EXPECT_TRUE(ui.activeSelf());
    EXPECT_TRUE(t.cameras.empty());
    SceneObject& c = world.createObject("Cam");
    c.tag = "MainCamera";
    c.addComponent<Camera>();
    frames(1);
    EXPECT_EQ(t.cameras.size(), 1u);
}

}  // namespace

namespace {

// The city's hitch car goes round its route with the rider on it.
TEST_F(PongarTest, ARiderGoesRoundTheRouteWithTheCar) {
    std::vector<Ref<Transform>> route;
    for (Vec3 p : {Vec3{0, 0, 20}, Vec3{20, 0, 20}, Vec3{20, 0, 0}, Vec3{0, 0, 0}}) {
        SceneObject& w = world.createObject("Ponto");
        w.transform().setLocalPosition(p);
        route.emplace_back(&w.transform());
    }
    auto& r = car.addComponent<RouteFollower>();
    r.waypoints = route;
    r.speed = 10;
    // At 10 units per second the car passes z = 5 after about half a second, so the rider is
    // aboard well before the one second checked below.
    RigidBody& rider = walker("Player", {2, 0, 5});
    runFor(1.0f, kDt);
    ASSERT_EQ(pongar->caughtBody.get(), &rider);
    Vec3 offset = rider.object().transform().position() - car.transform().position();
    runFor(3.0f, kDt);  // round the first corner
    // By 3 s on the world clock the car has covered about 30 units: 20 to the first corner and 10
    // towards the second, which is index 1.
    EXPECT_EQ(r.currentWaypoint, 1);
    Vec3 now = rider.object().transform().position() - car.transform().position();
    // The offset turns with the car at the corner, so its length is compared and not its
    // components.
    EXPECT_NEAR(now.magnitude(), offset.magnitude(), 0.05f);
    EXPECT_NEAR(car.transform().eulerAngles().y, 90, 0.5f);  // heading along +x
    // With time scaled to zero, thirty more frames must not move the car at all.
    world.time().timeScale = 0;
    Vec3 held = car.transform().position();
    frames(30, kDt);
    EXPECT_EQ(car.transform().position(), held);
}

}  // namespace
