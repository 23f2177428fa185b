/*
 * Checks how control passes between a bike camera and a first-person camera, each with its own
 * audio listener, in a small scene built from JSON. CameraController keeps one flag and sets both
 * pairs from it at every switch, while DisableFPSCamera turns off the first-person pair without
 * touching that flag. A third component enables the first-person views in a list. A case may alter
 * the JSON, but has to do so before loading, because the cameras are looked up by name at the
 * start.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "game/world/CameraSwitch.h"
#include "platform/character/WalkingCharacter.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// The tests reach the first-person camera as objects[1] and its Camera as components[0], so the
// order of these entries matters.
const char* kCameras = R"({"name": "Cams", "objects": [
  {"name": "CameraMoto", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
  {"name": "FPSCamera", "components": [{"type": "Camera", "enabled": false}, {"type": "AudioListener", "enabled": false}]},
  {"name": "Troca", "components": [{"type": "CameraController"}, {"type": "DisableFPSCamera"}]},
  {"name": "Pessoa", "components": [{"type": "FirstPersonView", "enabled": false}]},
  {"name": "Caixa"},
  {"name": "Lista", "components": [{"type": "ActivateFirstPersonCamera",
     "objectsWithFirstPersonCamera": ["Pessoa", null, "Caixa"]}]}]})";

class CameraSwitchTest : public test::TestWorld {
protected:
    void load(nlohmann::json scene) {
        loadSceneJson(world, scene, "cams.json");
        frames(1);
    }
    template <class T>
    T* get(const char* path) {
        SceneObject* o = world.findByPath(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    // Which of the bike camera, its listener, the first-person camera and its listener are enabled.
    std::vector<bool> state() {
        return {get<Camera>("CameraMoto")->enabled(), get<AudioListener>("CameraMoto")->enabled(),
                get<Camera>("FPSCamera")->enabled(), get<AudioListener>("FPSCamera")->enabled()};
    }
};

}  // namespace

TEST_F(CameraSwitchTest, EachSwitchLeavesExactlyOneCameraAndListener) {
    // The scene's own state stands until the first switch, even a contradictory one.
    auto scene = nlohmann::json::parse(kCameras);
    scene["objects"][1]["components"][0]["enabled"] = true;
    load(scene);
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true, false}));
    auto* c = get<CameraController>("Troca");
    // The first switch goes by the flag, which says the bike camera is active, not by the two
    // cameras found enabled: it turns the bike off and leaves the first-person camera on.
    c->SwitchCamera();
    EXPECT_EQ(state(), (std::vector<bool>{false, false, true, true}));
    c->SwitchCamera();
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false}));

    // Switching the first-person camera off does not move the controller's flag.
    c->SwitchCamera();
    auto* d = get<DisableFPSCamera>("Troca");
    d->DisableComponents();
    // A second call finds everything off already and must neither switch anything back on nor log.
    d->DisableComponents();
    EXPECT_EQ(state(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(c->isMainCameraActive);
    EXPECT_TRUE(logTexts().empty());
}

TEST_F(CameraSwitchTest, AMissingCameraIsOneErrorAndASwitchMovesWhatExists) {
    auto scene = nlohmann::json::parse(kCameras);
    // Both components search for this name, so the rename yields one message from each, and no
    // later call adds a third.
    scene["objects"][1]["name"] = "OutraCamera";
    load(scene);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{
                              "no active object named \"FPSCamera\": a switch changes only the camera that exists [Troca: CameraController]",
                              "Objeto FPSCamera não encontrado na cena!"}));
    auto* c = get<CameraController>("Troca");
    c->SwitchCamera();
    EXPECT_FALSE(get<Camera>("CameraMoto")->enabled());
    c->SwitchCamera();
    EXPECT_TRUE(get<Camera>("CameraMoto")->enabled());
    get<DisableFPSCamera>("Troca")->DisableComponents();  // nothing to do
    EXPECT_EQ(logTexts().size(), 2u);
}

TEST_F(CameraSwitchTest, ActivateEnablesTheFirstPersonViewsAndWarnsForTheRest) {
    load(nlohmann::json::parse(kCameras));
    // The null entry in the middle is reported and passed over, so Caixa after it is still
    // examined and logged in list order.
    get<ActivateFirstPersonCamera>("Lista")->Activate();
    EXPECT_TRUE(get<FirstPersonView>("Pessoa")->enabled());
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Um dos objetos na lista é nulo.",
                                                    "Objeto 'Caixa' não possui o script 'FirstPersonView'."}));
}
