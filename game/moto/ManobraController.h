#pragma once
// The stunt buttons: three on-screen buttons, each switching on one of the three
// stunt objects "Manobra 1", "Manobra 2", "Manobra 3". At most one stunt object
// is active at a time. The buttons are shown by ManobraActivator and hidden by
// DesativarManobra and by the bike's MotoController whenever it is off a wheelie.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace zav {

class ManobraController : public Component {
public:
    // Found by name at start; an authored value is replaced.
    Ref<SceneObject> manobra1, manobra2, manobra3;
    // Required: their click listeners are added at start.
    Ref<Button> botao1, botao2, botao3;

    void onStarted() override;

    void AtivarManobra1();
    void AtivarManobra2();
    void AtivarManobra3();
    void DesativarTodasManobras();
};

// The objects of the controller's three buttons (each that is set) are active
// exactly when `isActive`; nothing happens without a controller. Shared by the
// two stunt trigger volumes and the bike controller.
void setStuntButtonsActive(ManobraController* controller, bool isActive);

// Whether a collider belongs to the ground that arms and ends the stunts.
bool isGroundCollider(const Collider& collider);

}  // namespace zav
