/*
 * Switches cameras and their audio listeners by enabling and disabling the components, while their
 * objects stay active. CameraController and DisableFPSCamera find their cameras by object name at
 * start and keep references for later calls; whatever was not found is skipped.
 * ActivateFirstPersonCamera does no search and works through the list set in its field. The
 * components share no state with each other.
 */
#include "game/world/CameraSwitch.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "platform/character/WalkingCharacter.h"

namespace zav {

namespace {
// Accepts null, so the callers can switch a camera or listener that was not found without testing
// each one.
void enable(Component* c, bool on) {
    if (c) c->setEnabled(on);
}
}  // namespace

void CameraController::onStarted() {
    SceneObject* moto = world().findObject("CameraMoto");
    SceneObject* fps = world().findObject("FPSCamera");
    // Both are expected; without one, a switch moves only what is there.
    if (!moto || !fps)
        World::logError(&object(), "CameraController",
                        std::string("no active object named \"") + (!moto ? "CameraMoto" : "FPSCamera") +
                            (!moto && !fps ? "\" nor \"FPSCamera" : "") + "\": a switch changes only the camera that exists");
    mainCamera = moto ? moto->getComponent<Camera>() : nullptr;
    fpsCamera = fps ? fps->getComponent<Camera>() : nullptr;
    // The listener is looked up through the camera, so an object without a Camera component also
    // yields no listener.
    mainAudioListener = mainCamera ? mainCamera->object().getComponent<AudioListener>() : nullptr;
    fpsAudioListener = fpsCamera ? fpsCamera->object().getComponent<AudioListener>() : nullptr;
}

// The flag decides the direction, not the cameras' actual enabled state. It begins true and start
// changes no camera, so the first call goes to the first-person camera. It flips even when a
// camera is missing, so two calls lead back to the same side.
void CameraController::SwitchCamera() {
    if (isMainCameraActive) ActivateFPSCamera();
    else ActivateMainCamera();
    isMainCameraActive = !isMainCameraActive;
}

void CameraController::ActivateFPSCamera() {
    enable(mainCamera.get(), false);
    enable(mainAudioListener.get(), false);
    enable(fpsCamera.get(), true);
    enable(fpsAudioListener.get(), true);
}

void CameraController::ActivateMainCamera() {
    enable(mainCamera.get(), true);
    enable(mainAudioListener.get(), true);
    enable(fpsCamera.get(), false);
    enable(fpsAudioListener.get(), false);
}

void DisableFPSCamera::onStarted() {
    SceneObject* fps = world().findObject("FPSCamera");
    if (!fps) {
        log::error("Objeto FPSCamera não encontrado na cena!");
        return;
    }
    fpsCamera = fps->getComponent<Camera>();
    // Looked up on the object itself, so the listener is found even if the object has no Camera.
    fpsAudioListener = fps->getComponent<AudioListener>();
}

// Does not touch CameraController's flag: if that is false at this point, the next SwitchCamera
// turns the main pair on.
void DisableFPSCamera::DisableComponents() {
    enable(fpsCamera.get(), false);
    enable(fpsAudioListener.get(), false);
}

// A null entry or one without the view is logged and passed over, so the rest of the list is still
// handled. Views are only switched on here, and repeating the call does no more than enable them
// again.
void ActivateFirstPersonCamera::Activate() {
    for (const Ref<SceneObject>& entry : objectsWithFirstPersonCamera) {
        SceneObject* o = entry.get();
        if (!o) {
            log::warning("Um dos objetos na lista é nulo.");
            continue;
        }
        if (auto* view = o->getComponent<FirstPersonView>()) view->setEnabled(true);
        else log::warning("Objeto '" + o->name + "' não possui o script 'FirstPersonView'.");
    }
}

ZAV_COMPONENT(CameraController) {
    t.state("mainCamera", &CameraController::mainCamera);
    t.state("fpsCamera", &CameraController::fpsCamera);
    t.state("mainAudioListener", &CameraController::mainAudioListener);
    t.state("fpsAudioListener", &CameraController::fpsAudioListener);
    t.state("isMainCameraActive", &CameraController::isMainCameraActive);
    t.op("SwitchCamera", &CameraController::SwitchCamera);
}

ZAV_COMPONENT(DisableFPSCamera) {
    t.state("fpsCamera", &DisableFPSCamera::fpsCamera);
    t.state("fpsAudioListener", &DisableFPSCamera::fpsAudioListener);
    t.op("DisableComponents", &DisableFPSCamera::DisableComponents);
}

ZAV_COMPONENT(ActivateFirstPersonCamera) {
    t.field("objectsWithFirstPersonCamera", &ActivateFirstPersonCamera::objectsWithFirstPersonCamera);
    t.op("Activate", &ActivateFirstPersonCamera::Activate);
}

}  // namespace zav
