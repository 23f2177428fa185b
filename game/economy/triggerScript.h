#pragma once
// A reward zone in the city: every collider tagged "Car" that enters the
// trigger volume pays valorRecompensaBase coins (no cooldown; a vehicle made of
// several such colliders pays once for each) and raises onEnter; leaving raises
// onExit. Other colliders are ignored.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace zav {

class triggerScript : public Component {
public:
    SceneEvent onEnter;
    SceneEvent onExit;
    // Configuração de Recompensa
    std::int32_t valorRecompensaBase = 200;

    void SalvarDados();

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

}  // namespace zav
