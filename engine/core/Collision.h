#pragma once
#include "engine/math/Vec3.h"

namespace zav {

class Collider;
class RigidBody;
class SceneObject;

// What a component hears when its body hits another: the other side, and the
// relative velocity of the two bodies at the moment of contact.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    RigidBody* rigidBody = nullptr;    // the other body, if any
    SceneObject* object = nullptr;     // the other collider's object
    Vec3 relativeVelocity;
    Vec3 point;
    Vec3 normal;
};

}  // namespace zav
