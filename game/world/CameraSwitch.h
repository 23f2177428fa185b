#pragma once
// The player's two cameras, the bike camera on "CameraMoto" and the first-person camera on
// "FPSCamera", each with its own audio listener. CameraController toggles them, leaving
// exactly one camera and its listener enabled after each switch; DisableFPSCamera switches
// the first-person one off; ActivateFirstPersonCamera enables the first-person view of a
// list of characters.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace zav {

class CameraController : public Component {
public:
    Ref<Camera> mainCamera;
    Ref<Camera> fpsCamera;
    Ref<AudioListener> mainAudioListener;
    Ref<AudioListener> fpsAudioListener;
    bool isMainCameraActive = true;

    void onStarted() override;
    void SwitchCamera();

private:
    void ActivateFPSCamera();
    void ActivateMainCamera();
};

class DisableFPSCamera : public Component {
public:
    Ref<Camera> fpsCamera;
    Ref<AudioListener> fpsAudioListener;

    void onStarted() override;
    void DisableComponents();
};

class ActivateFirstPersonCamera : public Component {
public:
    std::vector<Ref<SceneObject>> objectsWithFirstPersonCamera;

    void Activate();
};

}  // namespace zav
