#pragma once
// A rigid body: the physics step moves its object (and the colliders on it and
// on its children) by forces, gravity and contacts. Moving the object's
// transform from code teleports the body; a kinematic body follows its
// transform and is moved by nothing else.
//
// Drag and angular drag are rates per second: each step the velocity is scaled
// by 1 / (1 + drag * dt) before that step's forces and gravity act.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Quat.h"
#include "engine/physics/PhysicsWorld.h"

namespace zav {

class PhysicsScene;

class RigidBody : public Component {
public:
    // --- authored ------------------------------------------------------------------------
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7;  // radians per second; infinity for no limit
    bool gravityOn = true;
    bool kinematic = false;
    // Frozen world axes: such an axis neither moves nor is moved.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    // When true, the centre of mass is the volume centre of the body's colliders;
    // setting centerOfMass turns it off.
    bool automaticCenterOfMass = true;
    Vec3 centerOfMass;  // in the object's local axes

    // --- state ---------------------------------------------------------------------------
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(Vec3 w);
    Vec3 pointVelocity(Vec3 worldPoint) const;
    Vec3 worldCenterOfMass() const;
    Vec3 inertia() const;

    // --- settings (the fields above, applied at once) --------------------------------------
    void setMass(float m);
    void setDrag(float d);
    void setAngularDrag(float d);
    void setMaxAngularVelocity(float w);
    void setGravityOn(bool on);
    void setKinematic(bool on);
    // freeze:: flags; freeze::None releases every axis, freeze::All holds the body still.
    void setFrozen(uint8_t axes);
    uint8_t frozen() const;
    void setCenterOfMass(Vec3 local);
    void resetCenterOfMass();

    // --- forces ----------------------------------------------------------------------------
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // A kinematic body glides there during the next step, pushing what it meets;
    // any other body is teleported.
    void moveTo(Vec3 position, const Quat& rotation);

    // The backend body, once the component is live (none before).
    BodyId bodyId() const { return link_.id; }

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsScene;
    PhysicsWorld* live();  // the backend, with the body made, or null
    const PhysicsWorld* live() const;

    // The tie to the backend; a copy of the component starts without one.
    struct Link {
        PhysicsScene* scene = nullptr;
        BodyId id;
        // What the backend was last given, to notice changes made to the fields.
        float mass = 0, drag = 0, angularDrag = 0, maxAngular = 0;
        bool gravity = false, kinematic = false, autoCom = true;
        uint8_t frozen = 0;
        Vec3 com;
        int layer = 0;
        Vec3 writtenPosition;  // the transform as the last step left it
        Quat writtenRotation;
        int depth = 0;  // in the hierarchy: parents write back before children
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }
    } link_;
};

}  // namespace zav
