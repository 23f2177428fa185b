#pragma once
// What the joint components share: each holds the rigid body on its own object
// to `connectedBody`. `anchor` is in this object's local axes; where the anchor
// sits on the connected body is taken from how the two stand when the joint is
// made. The joint exists while the component is enabled and both bodies exist;
// disabling or destroying the component removes it. The two bodies it holds no
// longer collide with each other.
//
// A new kind of joint derives from Joint, makes its backend joint in `make`, and
// registers jointFields(t) and then its own fields.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"
#include "engine/physics/PhysicsWorld.h"

namespace zav {

class PhysicsScene;
class RigidBody;
template <class T>
class TypeBuilder;

class Joint : public Component {
public:
    Ref<RigidBody> connectedBody;
    Vec3 anchor;

    // None until the joint is made (at the next physics step, or settle()).
    JointId jointId() const { return link_.id; }

    void onEnabled() override;
    void onDisabled() override;

protected:
    // Makes this kind of joint between the two bodies; called once both exist.
    virtual JointId make(PhysicsWorld& backend, BodyId own, BodyId connected) const = 0;
    PhysicsScene* scene() const { return link_.scene; }

private:
    friend class PhysicsScene;
    struct Link {
        PhysicsScene* scene = nullptr;
        JointId id;
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }
    } link_;
};

// The shared fields, first in every joint's registration block.
template <class T>
void jointFields(TypeBuilder<T>& t) {
    t.template field<Ref<RigidBody>>("connectedBody", &T::connectedBody);
    t.template field<Vec3>("anchor", &T::anchor);
}

}  // namespace zav
