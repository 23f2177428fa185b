#pragma once
// The character's face:
//   OculosManager   shows or hides the glasses of the active player character: every object
//                   of its hierarchy, inactive ones included, whose name holds "Oculos";
//   ToggleEyes      switches the LED eyes (the object "EyesLed") with a button whose sprite
//                   shows the state; the object is searched for every 0.5 s until found;
//   EyesController  slides the eyes sideways by their materials' "_OffsetX", pausing between
//                   glances, and blinks the eyelids at random intervals;
//   HeadLayer       hides the layer "cabeca" from its camera while the vehicle camera is in
//                   its first-person mode (mode 1), and shows it otherwise.
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/vehicles/VehicleCamera.h"

namespace zav {

class OculosManager : public Component {
public:
    Ref<SceneObject> personagemAtivo;
    std::vector<Ref<SceneObject>> oculos;

    void AtivarOculos();
    void DesativarOculos();

private:
    void EncontrarPersonagemAtivo();
    void EncontrarOculos();
};

class ToggleEyes : public Component {
public:
    Ref<Button> toggleButton;
    std::string eyesOnSprite;
    std::string eyesOffSprite;
    Ref<SceneObject> eyesLedObject;
    Ref<Image> buttonImage;

    void onStarted() override;
    // A search ended by hiding this object starts again when it comes back without the eyes.
    void onEnabled() override;
    void onDisabled() override;
    void ToggleEyesLedObject();

private:
    Sequence FindEyesLedObject();
    void UpdateButtonSprite();
    void startSearch();
    bool started_ = false;
    bool searching_ = false;
};

class EyesController : public Component {
public:
    std::vector<Ref<SceneObject>> eyelids;
    std::vector<Ref<SceneObject>> eyes;
    std::vector<Ref<AnimationController>> eyelidAnimators;
    std::vector<MaterialRef> eyeMaterials;
    float uvOffsetLimit = 0.5f;
    float eyeInterpolationRate = 1;
    float pauseDuration = 1;
    float targetOffsetX = 0;
    float currentPauseTime = 0;
    bool isPaused = true;
    float timeToNextBlink = 5;

    void onStarted() override;
    void onUpdate() override;

private:
    void UpdateEyelids();
    void UpdateEyes();
    void SetRandomTargetOffset();
};

class HeadLayer : public Component {
public:
    Ref<VehicleCamera> velozCamera;
    Ref<Camera> cam;
    int headLayer = -1;

    void onCreated() override;
    void onUpdate() override;

private:
    void SetHeadLayerVisible(bool visible);
    std::optional<uint32_t> bit_;  // none when the project has no "cabeca" layer
};

}  // namespace zav
