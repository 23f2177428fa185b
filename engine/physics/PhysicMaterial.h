#pragma once
// A surface's friction and bounce, shared by the colliders that name it. Two
// touching surfaces use the averages of their values: the static friction pair
// while the contact barely slides, the dynamic pair once it slides. Changes
// apply from the next physics step on.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace zav {

class PhysicsScene;

class PhysicMaterial : public Component {
public:
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;

    void setDynamicFriction(float f) { dynamicFriction = f; }
    void setStaticFriction(float f) { staticFriction = f; }
    void setBounciness(float b) { bounciness = b; }

    void onDestroyed() override;

private:
    friend class PhysicsScene;
    struct Link {
        PhysicsScene* scene = nullptr;
        MaterialId id;
        SurfaceMaterial pushed;
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }
    } link_;
};

}  // namespace zav
