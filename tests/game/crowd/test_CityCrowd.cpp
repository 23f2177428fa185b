// The crowd as the bundled city wires it, driven through the scene file itself.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/AnimationController.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Button.h"
#include "game/crowd/HitchingRides.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

class CityCrowdTest : public test::TestWorld {
protected:
    CityCrowdTest() {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        Scenes::install(world, project).load("city");
        frames(1);
    }
    SceneObject& at(const char* path) {
        SceneObject* o = world.findByPath(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    std::string state(const char* path) { return std::string(at(path).getComponent<AnimationController>()->currentStateName()); }
};

TEST_F(CityCrowdTest, TheDanceButtonDancesTheFloorAndTheCrowdIsHidden) {
    EXPECT_FALSE(at("Multidao").activeSelf());
    at("Canvas/Acoes/Dancar").getComponent<Button>()->click();
    frames(2);
    EXPECT_EQ(state("PistaDanca/Lider1"), "Danca1");
    EXPECT_EQ(state("PistaDanca/Dancarino4"), "Danca1");
    EXPECT_FALSE(at("Canvas/Acoes/Dancar").activeSelf());  // not again in the middle of the dance
    at("CanvasMultidao/Corrida").getComponent<Button>()->click();
    frames(1);
    EXPECT_EQ(state("PistaDanca/Dancarino0"), "Corrida");
}

// What a player sees of the dance: the figures' bodies and arms move, and every follower holds
// the leader's pose (the same clip at the same time), through both dances and the run.
TEST_F(CityCrowdTest, TheFollowersMoveInStepWithTheLeader) {
    struct Pose {
        std::vector<Vec3> positions;
        std::vector<Quat> rotations;
    };
    auto pose = [&](const std::string& dancer) {
        Pose p;
        for (const char* part : {"Corpo", "Corpo/BracoE", "Corpo/BracoD", "Corpo/PernaE"}) {
            Transform& t = at((dancer + "/" + part).c_str()).transform();
            p.positions.push_back(t.localPosition());
            p.rotations.push_back(t.localRotation());
        }
        return p;
    };
    auto same = [](const Pose& a, const Pose& b) {
        for (size_t i = 0; i < a.positions.size(); ++i) {
            const Quat &q = a.rotations[i], &r = b.rotations[i];
            if ((a.positions[i] - b.positions[i]).magnitude() > 1e-3f) return false;
            if (std::fabs(q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w) < 0.99999f) return false;
        }
        return true;
    };
    Pose idle = pose("PistaDanca/Dancarino2");
    at("Canvas/Acoes/Dancar").getComponent<Button>()->click();
    const float start = world.time().time;
    for (float t : {0.3f, 1.2f, 2.6f, 4.4f, 5.6f}) {  // Danca1, then Danca2 from 4 s
        SCOPED_TRACE(t);
        runFor(start + t);
        Pose leader = pose("PistaDanca/Lider1");
        EXPECT_FALSE(same(leader, idle));
        for (const char* f : {"PistaDanca/Dancarino0", "PistaDanca/Dancarino4"}) EXPECT_TRUE(same(pose(f), leader)) << f;
    }
    at("CanvasMultidao/Corrida").getComponent<Button>()->click();
    runFor(world.time().time + 0.3f);
    EXPECT_EQ(state("PistaDanca/Dancarino3"), "Corrida");
    EXPECT_TRUE(same(pose("PistaDanca/Dancarino3"), pose("PistaDanca/Lider2")));
    EXPECT_GT(at("PistaDanca/Lider2/Corpo").transform().localRotation().eulerAngles().x, 10.0f);  // leaning into the run
}

TEST_F(CityCrowdTest, TheReturnButtonsPutTheRiderAtTheStartAndGatherTheDancers) {
    Transform& walker = at("Selecao/Piloto1").transform();
    walker.setPosition({5, 0, -140});
    at("PistaDanca/Dancarino3").transform().setPosition({9, 0, -120});
    at("CanvasMultidao/Retorno/VoltarInicio").getComponent<Button>()->click();
    at("CanvasMultidao/Retorno/ReunirDanca").getComponent<Button>()->click();
    EXPECT_LT((walker.position() - at("PontoRespawn").transform().position()).magnitude(), 1e-4f);
    EXPECT_LT((at("PistaDanca/Dancarino3").transform().position() - Vec3(0, 0, -128)).magnitude(), 1e-4f);
}

TEST_F(CityCrowdTest, AWalkerInTheCarsWayIsCarriedAlongAndReleasedByTheButton) {
    SceneObject& walker = at("Selecao/Piloto1");
    // Beside the car's left lane, ahead of it: the hitch trigger on its side comes by.
    walker.transform().setPosition({-1.6f, 0, -135});
    runFor(6);
    Pongar& hitch = *at("CarroPongar/Pongar").getComponent<Pongar>();
    ASSERT_EQ(hitch.caughtBody.get(), walker.getComponent<RigidBody>());
    EXPECT_EQ(walker.layer(), 9);  // "Pongador", which meets no vehicle
    float z = walker.transform().position().z;
    runFor(8);
    EXPECT_LT(walker.transform().position().z, z - 8);  // rides down the avenue
    at("CanvasMultidao/LiberarJogador").getComponent<Button>()->click();
    frames(1);
    EXPECT_EQ(walker.getComponent<RigidBody>()->frozen(), freeze::Rotation);
    EXPECT_EQ(walker.transform().parent(), nullptr);
    EXPECT_EQ(walker.layer(), 4);  // back on "Characters"
    EXPECT_FALSE(at("CarroPongar/Pongador").activeSelf());
}

}  // namespace

// The crowd panel's two camera buttons take turns: the first looks at the dance floor, the
// second, shown 1.5 s later, gives the view back.
TEST_F(CityCrowdTest, TheCameraButtonsLookAtTheDanceFloorAndBack) {
    Camera* before = Camera::findCurrent(world);
    ASSERT_NE(before, nullptr);
    at("CanvasMultidao/Camera1").getComponent<Button>()->click();
    frames(1);
    EXPECT_EQ(Camera::findCurrent(world), at("PistaDanca/CameraPista").getComponent<Camera>());
    EXPECT_FALSE(at("CanvasMultidao/Camera2").activeSelf());
    for (int i = 0; i < 100 && !at("CanvasMultidao/Camera2").activeSelf(); ++i) frames(1);
    ASSERT_TRUE(at("CanvasMultidao/Camera2").activeSelf());
    at("CanvasMultidao/Camera2").getComponent<Button>()->click();
    frames(1);
    EXPECT_EQ(Camera::findCurrent(world), before);
}
