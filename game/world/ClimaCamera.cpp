/*
 * Checks both cameras at start and on every frame, and updates the sky only when the chosen one
 * differs from the last. The last choice is held in ultimaCameraAtiva, so the dome and effects are
 * not set up again each frame.
 */
#include "game/world/ClimaCamera.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "platform/sky/Sky.h"

namespace zav {

void ClimaCamera::AtualizarSeNecessario() {
    Camera* candidate = nullptr;
    if (Camera* c = cameraMotorista.get(); c && c->object().activeInHierarchy()) candidate = c;
    // Checked second so that it overrides the driver's camera when both objects are active. With
    // neither active, the last choice stands.
    if (Camera* c = cameraCarreta.get(); c && c->object().activeInHierarchy()) candidate = c;
    if (candidate && candidate != ultimaCameraAtiva.get()) {
        ultimaCameraAtiva = candidate;
        AtualizarClima(candidate);
    }
}

void ClimaCamera::AtualizarClima(Camera* novaCamera) {
    SkyManager* manager = SkyManager::instance();
    if (!manager || !novaCamera) return;
    manager->playerCamera = novaCamera;
    if (!manager->fixedHeight && manager->sky) {
        Transform& dome = manager->sky->transform();
        dome.setPosition(novaCamera->transform().position());
        float far = novaCamera->farClip;
        // Keeps the dome a tenth inside the far clip: a far clip of 1000 gives a scale of 900.
        float s = far - far / 10.0f;
        dome.setLocalScale({s, s, s});
    }
    if (moverEffectsHolder && manager->effectsHolder) {
        Transform& holder = manager->effectsHolder->transform();
        holder.setParent(&novaCamera->transform(), true);
        // Puts the holder exactly at the camera, whatever offset it had before.
        holder.setLocalPosition({0, 0, 0});
    }
    log::info("[Clima] Atualizado para câmera: " + novaCamera->object().name);
}

ZAV_COMPONENT(ClimaCamera) {
    t.field("cameraMotorista", &ClimaCamera::cameraMotorista);
    t.field("cameraCarreta", &ClimaCamera::cameraCarreta);
    t.field("moverEffectsHolder", &ClimaCamera::moverEffectsHolder);
    t.state("ultimaCameraAtiva", &ClimaCamera::ultimaCameraAtiva);
}

}  // namespace zav
