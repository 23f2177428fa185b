#pragma once
// Keeping the walking player and a few objects with the truck and its trailer:
//
// - EntrarCarreta, on a trigger volume of a trailer or truck: while the walking player
//   (a "Player" collider whose object has the character controller) is inside, each
//   physics step moves it by the anchor's displacement and turns it by the anchor's
//   turn (about world axes; its position is not swung about the anchor).
// - Detach: the D key (or DetachTrailer) uncouples the trailer found at start.
// - FindParentObject / FindTrailer: hang their own object under the first truck /
//   trailer found at start.
// - SetParent: hangs its own object under `parentObject` 2 seconds of game time after start.
//
// The searches run once, at start, and see only what is active then.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"

namespace zav {

class Trailer;

class EntrarCarreta : public Component {
public:
    Ref<SceneObject> anchor;
    Ref<SceneObject> player;  // state: the carried player
    Vec3 lastAnchorPosition;
    Quat lastAnchorRotation;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
    void onPhysicsStep() override;

private:
    void recordAnchor();
};

class Detach : public Component {
public:
    Ref<Trailer> truckTrailer;

    void onStarted() override;
    void onUpdate() override;
    void DetachTrailer();
};

class FindParentObject : public Component {
public:
    void onStarted() override;
};

class FindTrailer : public Component {
public:
    void onStarted() override;
};

class SetParent : public Component {
public:
    Ref<SceneObject> parentObject;

    void onStarted() override;
    Sequence SetParentWithDelay();
};

}  // namespace zav
