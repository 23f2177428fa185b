#pragma once
// Boarding and leaving the chosen bike with the one enter/exit button. Boarding
// hides the walking character and carries it on the bike, switches the bike's
// physics controller on, frees the bike's body, and hands the camera, the audio
// listener and the controls to the bike; leaving reverses this. While riding,
// the button shows only when the bike is almost still (below 5 km/h).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/moto/CharacterMotoSelect.h"

namespace zav {

class EnterExit : public Component {
public:
    Ref<CharacterMotoSelect> characterSelect;
    Ref<Camera> characterCamera;
    Ref<Camera> bikeCamera;
    Ref<Button> enterExitButton;
    Ref<SceneObject> CanvasPerson;
    Ref<SceneObject> CanvasMoto;

    Ref<SceneObject> currentCharacter;
    Ref<SceneObject> currentBike;
    bool isOnBike = false;
    bool enableFixedUpdate = false;

    void onStarted() override;
    void onPhysicsStep() override;

    void ToggleEnterExit();
    void EnterBike();
    void ExitBike();
    void UpdateExitButtonState();
    void UpdateCanvasState();
};

// Switches the bike physics controller on its object off one second after the
// scene starts, so a bike standing in the scene does not drive until boarded.
class DisableMotoController : public Component {
public:
    void onStarted() override;
    void DisableMotoControllerScript();
};

// Beside the boarding: the rider models of the rideable bikes (each the object, a child of
// its bike, that carries the rider's animation and under it the seated and the standing
// figures). A rider model is out exactly while the player rides its bike, so a chosen bike
// waits empty beside the walking character. `Refresh` applies it at once (bound after
// ToggleEnterExit, so the bike's controls find the rider in the frame they come out);
// every frame applies it too. Without `enterExit` the riders stay as the scene has them.
class BoardedRider : public Component {
public:
    Ref<EnterExit> enterExit;
    std::vector<Ref<SceneObject>> riders;

    void onStarted() override;
    void onUpdate() override;
    void Refresh();
};

}  // namespace zav
