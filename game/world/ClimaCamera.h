#pragma once
// Keeps the sky pointed at whichever of two cameras is active, the trailer camera
// before the driver's: the sky's manager gets it as its player camera, the sky dome
// is centred on it and sized to its far clip, and the weather effects go under it.
#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace zav {

class ClimaCamera : public Component {
public:
    Ref<Camera> cameraMotorista;
    Ref<Camera> cameraCarreta;
    bool moverEffectsHolder = true;
    Ref<Camera> ultimaCameraAtiva;

    void onStarted() override { AtualizarSeNecessario(); }
    void onUpdate() override { AtualizarSeNecessario(); }

private:
    void AtualizarSeNecessario();
    void AtualizarClima(Camera* novaCamera);
};

}  // namespace zav
