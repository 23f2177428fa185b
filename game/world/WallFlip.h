#pragma once
// The walking character's somersault off a wall. Each frame a sphere swept ahead of the
// character (from one unit above its feet) looks for a collider on the wall layers; while
// one is in reach the on-screen action button shows. Pressing it cross-fades the animation
// into the somersault state, pushes the character smoothly away along the wall's normal,
// and raises OnStartAnimation at once and OnEndAnimation once the animation has had time
// to end (one frame later, the current state's length in game time). Somersaults are
// counted by whatever the scene binds to those events.
//
// A wall nearer than detectRadius (the sphere would start inside it) still counts: the
// sweep begins detectRadius behind the look-out point, so a character standing right at
// a wall sees the button and is pushed off along the wall's true normal. Disabled (its
// object hidden, the character boarding a vehicle), it hides its button too.
#include <cstdint>
#include <string>

#include "engine/animation/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/SceneEvent.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"

namespace zav {

class vWallFlipAction : public Component {
public:
    LayerMask wallLayer;
    float detectDistance = 2;
    float detectRadius = 0.5f;
    std::string playAnimation = "Mortal";
    float crossFadeTransition = 0.25f;
    int32_t animatorLayer = 0;
    float pushBackDistance = 0.5f;
    float pushBackDuration = 0.15f;
    Ref<Button> actionButton;
    SceneEvent OnStartAnimation;
    SceneEvent OnEndAnimation;

    // --- state ---
    Ref<AnimationController> anim;
    bool nearWall = false;
    RayHit lastHit;

    void onEnabled() override;
    void onDisabled() override;
    void onUpdate() override;

private:
    void OnMobileButtonPressed();
    void PlayWallFlip();
    Sequence PushBackSmooth(Vec3 direction, float distance, float duration);
    Sequence WaitForAnimationEnd();
    void DetectWall();
    void UpdateUIButton();
};

}  // namespace zav
