/*
 * Runs detection and button in one pass per frame: DetectWall refreshes nearWall and lastHit, then
 * UpdateUIButton follows nearWall. A press arrives through the listener added in onEnabled and
 * uses those same two fields. From there two sequences run side by side, one moving the character
 * and one timing the end event.
 */
#include "game/world/WallFlip.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace zav {

void vWallFlipAction::onEnabled() {
    anim = object().getComponent<AnimationController>();
    if (!anim) log::error("Animator não encontrado no player!");
    if (Button* b = actionButton.get()) {
        // Enabling can happen many times, and without this clearing each one would add another
        // listener and a press would start several somersaults. It also removes listeners that
        // others put on this button.
        b->onClick.removeAllListeners();
        Ref<vWallFlipAction> self(this);  // the button may outlive this component
        b->onClick.addListener([self] {
            if (vWallFlipAction* w = self.get()) w->OnMobileButtonPressed();
        });
        b->object().setActive(false);
    }
}

// A character that is gone cannot flip: its button goes with it (two characters may share
// one place on the screen, each with its own button).
void vWallFlipAction::onDisabled() {
    if (Button* b = actionButton.get()) b->object().setActive(false);
}

void vWallFlipAction::onUpdate() {
    DetectWall();
    UpdateUIButton();
}

void vWallFlipAction::DetectWall() {
    nearWall = false;
    // With no layers chosen there is nothing to look for; nearWall is already false, so the button
    // hides.
    if (wallLayer.empty()) return;
    Transform& t = transform();
    Vec3 ahead = t.forward();
    Vec3 lookout = t.position() + Vec3::up() * 1.0f;
    // Negative settings count as 0, and a radius of 0 selects the plain ray below.
    float radius = std::max(detectRadius, 0.0f);
    float reach = std::max(detectDistance, 0.0f);
    RayHit hit;
    bool found;
    if (radius > 0) {
        // A sphere that starts inside a wall does not meet it: start one radius back, so a
        // wall nearer than the radius is met too, and count the distance from the look-out.
        found = Physics::sphereCast(world(), lookout - ahead * radius, radius, ahead, hit, reach + radius, wallLayer.bits);
        // Takes the extra step back off again: with radius 0.5 and reach 2 the sweep covers 2.5,
        // and a hit at 1.7 is stored as 1.2. A wall met within the first 0.5 is stored as 0, not
        // as a negative distance.
        hit.distance = std::max(hit.distance - radius, 0.0f);
    } else {
        found = Physics::raycast(world(), lookout, ahead, reach, hit, wallLayer.bits);
    }
    if (!found) return;
    nearWall = true;
    // Written on a hit alone, so after the wall is lost it still holds the previous one; nearWall
    // tells whether it is current.
    lastHit = hit;
}

void vWallFlipAction::UpdateUIButton() {
    if (Button* b = actionButton.get())
        if (b->object().activeSelf() != nearWall) b->object().setActive(nearWall);
}

void vWallFlipAction::OnMobileButtonPressed() {
    if (nearWall) PlayWallFlip();
}

void vWallFlipAction::PlayWallFlip() {
    AnimationController* a = anim.get();
    if (!a) return;
    // The push is skipped without a collider or with a distance of 0 or less; the animation and
    // both events still go ahead.
    if (lastHit.collider && pushBackDistance > 0) startSequence(PushBackSmooth(lastHit.normal, pushBackDistance, pushBackDuration));
    OnStartAnimation.raise(this);
    a->crossFade(playAnimation, crossFadeTransition, animatorLayer);
    startSequence(WaitForAnimationEnd());
}

Sequence vWallFlipAction::PushBackSmooth(Vec3 direction, float distance, float duration) {
    Transform& t = transform();
    // Both ends are fixed here, so movement made by other code during the push is overwritten at
    // the next step.
    Vec3 start = t.position();
    Vec3 target = start + direction * distance;
    float elapsed = 0;
    // With a duration of 0.15 and frames of 0.1 the fractions are 0 and about 0.67, then the line
    // after the loop lands exactly on the target. A duration of 0 or less skips the loop, and so
    // the division, and jumps there at once.
    while (elapsed < duration) {
        t.setPosition(lerp(start, target, elapsed / duration));
        elapsed += world().time().frameDelta;
        co_await nextFrame();
    }
    t.setPosition(target);
}

Sequence vWallFlipAction::WaitForAnimationEnd() {
    // The length is read a frame after the cross-fade was asked for, to give the controller time
    // to act on it.
    co_await nextFrame();
    // The controller may have gone during that frame; the length is then 0 and the end event is
    // still raised.
    float length = anim ? anim->currentStateInfo(animatorLayer).length : 0;
    co_await waitSeconds(length);
    OnEndAnimation.raise(this);
}

ZAV_RECORD(RayHit) {
    t.field("point", &RayHit::point);
    t.field("normal", &RayHit::normal);
    t.field("distance", &RayHit::distance);
    t.field("collider", &RayHit::collider);
}

ZAV_COMPONENT(vWallFlipAction) {
    t.field("wallLayer", &vWallFlipAction::wallLayer);
    t.field("detectDistance", &vWallFlipAction::detectDistance);
    t.field("detectRadius", &vWallFlipAction::detectRadius);
    t.field("playAnimation", &vWallFlipAction::playAnimation);
    t.field("crossFadeTransition", &vWallFlipAction::crossFadeTransition);
    t.field("animatorLayer", &vWallFlipAction::animatorLayer);
    t.field("pushBackDistance", &vWallFlipAction::pushBackDistance);
    t.field("pushBackDuration", &vWallFlipAction::pushBackDuration);
    t.field("actionButton", &vWallFlipAction::actionButton);
    t.field("OnStartAnimation", &vWallFlipAction::OnStartAnimation);
    t.field("OnEndAnimation", &vWallFlipAction::OnEndAnimation);
    t.state("anim", &vWallFlipAction::anim);
    t.state("nearWall", &vWallFlipAction::nearWall);
    t.state("lastHit", &vWallFlipAction::lastHit);
}

}  // namespace zav
