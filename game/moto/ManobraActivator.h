#pragma once
// A trigger volume on the bike that shows the stunt buttons when it touches the ground.
#include "engine/core/Component.h"
#include "game/moto/ManobraController.h"

namespace zav {

class ManobraActivator : public Component {
public:
    // The first ManobraController in the scene, taken at start.
    Ref<ManobraController> manobraController;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;

    void SetButtonsActive(bool isActive);
};

}  // namespace zav
