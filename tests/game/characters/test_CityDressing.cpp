// The dressing room as the bundled city wires it, driven through the scene's own buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/AnimationController.h"
#include "engine/render/MeshRenderer.h"
#include "game/characters/Masks.h"
#include "platform/ik/BipedIK.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "game/characters/CharacterSelection.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Loads the real project and city scene instead of building objects by hand, so a renamed object
// or a button wired to the wrong method in the content fails here. Tests press buttons by path and
// look at the scene objects that should have changed.
class CityDressingTest : public test::TestWorld {
protected:
    CityDressingTest() {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", &project);
        // One frame lets the scene's components start before a test presses anything.
        frames(1);
    }
    SceneObject& at(const std::string& path) {
        SceneObject* o = world.findByPath(path);
        // Throwing names the path that is wrong, where a null result would fail later without
        // saying which object was missing.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // The press itself must be accepted, and a frame then runs so that effects applied during an
    // update are visible to the caller.
    void click(const std::string& path) {
        ASSERT_TRUE(at(path).getComponent<Button>()->click()) << path;
        frames(1);
    }
    MaterialRef material(const std::string& path) { return at(path).getComponent<MeshRenderer>()->material; }
};

TEST_F(CityDressingTest, TheButtonsDressTheShownCharacter) {
    const std::string p = "Vestiario/Personagem1";
    EXPECT_TRUE(at(p).activeSelf());
    EXPECT_FALSE(at("Vestiario/Personagem2").activeSelf());

    click("CanvasVestiario/Roupa3");
    // The texture is read from the library's material of that name, since clothing buttons alter
    // the shared material and not one renderer.
    EXPECT_EQ(MaterialLibrary::get("JaquetaAzul")->mainTexture, "roupa_xadrez");
    click("CanvasVestiario/Traje2");
    EXPECT_EQ(material(p + "/Tronco")->name, "RoupaLaranja");
    click("CanvasVestiario/BotaoLed");
    EXPECT_TRUE(material(p + "/Led")->emission);
    EXPECT_TRUE(material(p + "/Led1")->emission);
    click("CanvasVestiario/OculosNao");
    EXPECT_FALSE(at("Selecao/Piloto1/VisualPiloto/VisualCabeca/Oculos").activeSelf());  // the walking player's
    EXPECT_TRUE(at(p + "/Cabeca/Oculos").activeSelf());

    // The argument is a world time to run to and not a duration, which is why later calls add the
    // current time to it.
    runFor(1);  // the LED eyes have been found and hidden
    EXPECT_FALSE(at(p + "/Cabeca/EyesLed").activeSelf());
    click("CanvasVestiario/BotaoOlhos");
    EXPECT_TRUE(at(p + "/Cabeca/EyesLed").activeSelf());

    click("CanvasVestiario/BotaoMascara");
    EXPECT_TRUE(at(p + "/Cabeca/Rosto").activeSelf());
    EXPECT_FALSE(at(p + "/Cabeca/Mascara").activeSelf());
    // The button is already locked one frame after the press, so a second press cannot follow at
    // once.
    EXPECT_FALSE(at("CanvasVestiario/BotaoMascara").getComponent<Button>()->interactable);

    // Fetched before the choice is confirmed, because confirming moves it under the chosen
    // character and this path no longer leads to it.
    SceneObject& stage = at("Vestiario/Palco");
    click("SelecaoPersonagem/Painel/Proximo");
    EXPECT_TRUE(at("Vestiario/Personagem2").activeSelf());
    click("SelecaoPersonagem/Painel/Selecionar");
    EXPECT_FALSE(at("SelecaoPersonagem/Painel").activeSelf());
    EXPECT_EQ(stage.transform().parent(), &at("Vestiario/Personagem2").transform());
    // The log is not cleared in this test, so a line written when the scene started counts too.
    EXPECT_TRUE(log.contains("Textura do material pai resetada para roupa_lisa"));
}

}  // namespace

namespace {

TEST_F(CityDressingTest, TheBikesMaskButtonDrivesTheChosenRidersController) {
    click("Selecao/SelecionarPersonagem");
    click("Selecao/SelecionarMoto");
    runFor(1);
    // A rider and a bike have to be chosen first; this press then puts the rider on the bike,
    // whose own controls are used from here on.
    click("CanvasEntrarSair/EntrarSair");
    frames(2);
    // The bike carries two figures of its rider, one seated and one standing beside it, and a mask
    // change has to reach both.
    const std::string rider = "Moto1A/Piloto/Geometria/VisualPiloto", standing = "Moto1A/Piloto/PilotoEmPe/VisualPiloto";
    SceneObject& visor = at(rider + "/VisualViseira");
    click("CanvasMoto/Controles/BotaoMascara");
    EXPECT_FALSE(visor.activeSelf());
    EXPECT_TRUE(at(rider + "/Rosto").activeSelf());
    EXPECT_FALSE(at(standing + "/VisualViseira").activeSelf());  // the rider beside the bike keeps in step
    EXPECT_TRUE(at(standing + "/Rosto").activeSelf());
    // The hand goes up to the helmet while the IK is on, and back to the handlebar after.
    Transform& hand = at(rider + "/OmbroD/AntebracoD/MaoD").transform();
    // Measured from the handlebar, so the bike settling on its wheels meanwhile does not count.
    Transform& bar = at("Moto1A/Guidao").transform();
    // Taken one frame after the press, as the offset the hand must come back to.
    const Vec3 onTheBar = hand.position() - bar.position();
    runFor(world.time().time + 0.33f);
    EXPECT_TRUE(at("Moto1A/Piloto/MascaraController").getComponent<FullBodyBipedIK>()->enabled());
    // A third of a second into the move the hand must be within 0.2 of the face, so the reach is
    // tested as well as the return.
    EXPECT_LT((hand.position() - at(rider + "/Rosto").transform().position()).magnitude(), 0.2f);
    runFor(world.time().time + 1.0f);
    EXPECT_LT((hand.position() - bar.position() - onTheBar).magnitude(), 1e-3f);
    // The flag ends up true after the press that hid the visor, so its value cannot be read as the
    // visor being visible.
    EXPECT_TRUE(at("Moto1A/MascaraControllerP").getComponent<MascaraMoto>()->mascaraColocada);
    // The second press comes about 2.5 seconds after the first (0.33 + 1.0 + 1.2), with the first
    // move long finished.
    runFor(world.time().time + 1.2f);
    click("CanvasMoto/Controles/BotaoMascara");
    runFor(world.time().time + 2.5f);
    EXPECT_TRUE(visor.activeSelf());
    EXPECT_TRUE(at(standing + "/VisualViseira").activeSelf());
    EXPECT_FALSE(log.contains("Objeto MascaraController ou MascaraControllerP ou o botão não foi encontrado."));
}

TEST_F(CityDressingTest, TheWalkingCharactersHandTakesTheMaskOffAndTheEyelidsClose) {
    const std::string p = "Vestiario/Personagem1";
    Transform& hand = at(p + "/OmbroD/AntebracoD/MaoD").transform();
    // Measured before the press, while the arm is at rest; the hand must return to this point once
    // the IK has switched itself off.
    const Vec3 hanging = hand.position();
    click("CanvasVestiario/BotaoMascara");
    runFor(world.time().time + 0.33f);
    EXPECT_LT((hand.position() - at(p + "/Cabeca/Mascara").transform().position()).magnitude(), 0.2f);
    runFor(world.time().time + 1.0f);
    EXPECT_FALSE(at(p).getComponent<LimbIK>()->enabled());
    EXPECT_LT((hand.position() - hanging).magnitude(), 1e-3f);

    // A blink brings the lid down in front of the eye, and up again.
    Transform& lid = at(p + "/Cabeca/PalpebraE/Pele").transform();
    Transform& eye = at(p + "/Cabeca/OlhoE").transform();
    auto covers = [&] {
        // A lid at (0.05, 0, 0.02) in these axes covers the eye, while one at (0.05, 0.2, 0.02) is
        // too high and one at z = -0.02 is behind it.
        Vec3 d = eye.inverseTransformPoint(lid.position());  // in the eye's own axes: its front is +z
        return std::fabs(d.x) < 0.1f && std::fabs(d.y) < 0.1f && d.z > 0;
    };
    EXPECT_FALSE(covers());
    at(p + "/Cabeca/PalpebraE").getComponent<AnimationController>()->setTrigger("blink");
    // The lid is down 0.08 seconds after the trigger and has to be up again 0.3 seconds later.
    runFor(world.time().time + 0.08f);
    EXPECT_TRUE(covers());
    runFor(world.time().time + 0.3f);
    EXPECT_FALSE(covers());
}

}  // namespace
