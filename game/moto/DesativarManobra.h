#pragma once
// A trigger volume on the bike that ends every stunt and hides the stunt buttons
// when it touches the ground (the bike landed on it).
#include "engine/core/Component.h"
#include "game/moto/ManobraController.h"

namespace zav {

class DesativarManobra : public Component {
public:
    // The first ManobraController in the scene, taken at start.
    Ref<ManobraController> manobraController;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;

    void SetButtonsActive(bool isActive);
};

}  // namespace zav
