// The crowd as the bundled city wires it, driven through the scene file itself.
#include <gtest/gtest.h>

#include "engine/animation/AnimationController.h"
#include "engine/physics/RigidBody.h"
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

TEST_F(CityCrowdTest, AWalkerInTheCarsWayIsCarriedAlongAndReleasedByTheButton) {
    SceneObject& walker = at("Selecao/Piloto1");
    // Beside the car's left lane, ahead of it: the hitch trigger on its side comes by.
    walker.transform().setPosition({-1.6f, 0, -135});
    runFor(6);
    Pongar& hitch = *at("CarroPongar/Pongar").getComponent<Pongar>();
    ASSERT_EQ(hitch.caughtBody.get(), walker.getComponent<RigidBody>());
    EXPECT_EQ(walker.layer, 9);  // "Pongador", which meets no vehicle
    float z = walker.transform().position().z;
    runFor(8);
    EXPECT_LT(walker.transform().position().z, z - 8);  // rides down the avenue
    at("CanvasMultidao/LiberarJogador").getComponent<Button>()->click();
    frames(1);
    EXPECT_EQ(walker.getComponent<RigidBody>()->frozen(), freeze::Rotation);
    EXPECT_EQ(walker.transform().parent(), nullptr);
    EXPECT_EQ(walker.layer, 4);  // back on "Characters"
    EXPECT_FALSE(at("CarroPongar/Pongador").activeSelf());
}

}  // namespace
