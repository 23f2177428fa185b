#pragma once
// The character package: a walking character seen from behind.
//
// - WalkingCharacter, beside the character's RigidBody and capsule: each physics
//   step the axes ("Horizontal", "Vertical") walk it relative to the view's heading,
//   `runKey` held runs, `jumpKey` jumps from the ground; it turns towards where it
//   moves and stays upright (its body's rotation is frozen: the controller turns it).
//   Its object is tagged "Player". It reads no input while its object hangs under
//   another (a selection stand, a vehicle, a hitched ride).
// - CharacterFollowCamera, beside a camera (or moving the `camera` object it is given):
//   orbits the character with the mouse axes at `distance`, pulled in by a sphere cast
//   so it never passes through walls.
// - FirstPersonView, on the character: while enabled, the camera sits at head height
//   and looks where the character looks; the mouse turns the character and tilts the view.
// - OnFootObjects: keeps a list of objects (the shop, the action buttons) active exactly
//   while the player is on foot: while some character of this package is active (boarding
//   a vehicle hides the character).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class RigidBody;

class WalkingCharacter : public Component {
public:
    float walkSpeed = 2.2f;
    float runSpeed = 5.5f;
    std::string runKey = "LeftShift";
    std::string jumpKey = "Space";
    float jumpHeight = 1.0f;
    float acceleration = 10;  // rate towards the wanted speed, per second
    float airControl = 0.2f;  // share of the acceleration in the air
    float turnSpeed = 10;     // rate towards the heading of motion, per second
    float groundCheckDistance = 0.2f;
    Ref<SceneObject> view;    // whose heading the axes follow; empty: the current camera
    bool inputEnabled = true;

    // --- state ---
    bool isGrounded = false;
    bool isRunning = false;
    float moveSpeed = 0;  // horizontal, units per second

    RigidBody* body() const;
    // Free of any parent and allowed to read input.
    bool walksFreely() const;
    // The first active and enabled walking character of `world`, in creation order, for which
    // pred holds. Walks the few walking characters there are rather than the whole scene, so
    // the cameras and panels that look for one every frame cost next to nothing.
    template <class Pred>
    static WalkingCharacter* findFirst(const World& world, Pred pred) {
        for (WalkingCharacter* c : all())
            if (&c->world() == &world && c->isActiveAndEnabled() && pred(*c)) return c;
        return nullptr;
    }

    ~WalkingCharacter() override;

    void onCreated() override;
    void onStarted() override;
    void onUpdate() override;
    void onPhysicsStep() override;

private:
    // Every walking character alive, in the order they were made (scene loading and copies
    // make objects in creation order).
    static std::vector<WalkingCharacter*>& all();
    Vec3 viewForward() const;
    bool jumpRequested_ = false;
    Vec3 planar_;  // the horizontal velocity the controller last gave
};

class FirstPersonView : public Component {
public:
    Ref<SceneObject> camera;  // empty: the current camera
    float headHeight = 1.65f;
    float forwardOffset = 0.12f;
    float mouseSensitivity = 0.2f;
    float minPitch = -70, maxPitch = 70;
    float pitch = 0;  // state

    void onLateUpdate() override;
};

class CharacterFollowCamera : public Component {
public:
    Ref<WalkingCharacter> target;  // empty: the first character walking freely
    Ref<SceneObject> camera;            // the object moved; empty: this one
    float distance = 4;
    float pivotHeight = 1.5f;
    float mouseSensitivity = 0.2f;  // degrees per pixel
    float minPitch = -20, maxPitch = 60;
    float collisionRadius = 0.25f;
    uint32_t collisionMask = 0;     // 0: every layer but the character's own
    float followDamping = 12;

    float yaw = 0;     // state
    float pitch = 15;  // state, and authored as the starting tilt

    WalkingCharacter* character() const;
    void snap();

    void onEnabled() override;
    void onLateUpdate() override;

private:
    Transform& moved() const;
    void place(bool jump);
    mutable Ref<WalkingCharacter> found_;
    bool placed_ = false;
};

class OnFootObjects : public Component {
public:
    std::vector<Ref<SceneObject>> objects;
    bool onFoot = false;  // state

    void onStarted() override;
    void onUpdate() override;

private:
    void apply();
    Ref<WalkingCharacter> walker_;
};

}  // namespace zav
