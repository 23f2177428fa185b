#pragma once
// The physics of one World: owns the backend, keeps it in step with the
// physics components, steps it in the world's physics phase and delivers the
// trigger and collision reports. Made on first use by a physics component or a
// query; engine code only (game code uses the components and Physics).
//
// Each physics step:
//   1. what was enabled since the last step is made (bodies first, then each
//      collider on its nearest body, then joints);
//   2. changed fields are passed on: materials, body settings, colliders'
//      shapes, trigger flags, layers and placement; a transform moved by code
//      teleports its body;
//   3. the backend steps;
//   4. the moving bodies' poses are written to their transforms, parents first;
//   5. reports are delivered, for each pair in turn: to the components of the
//      first collider's object (and of its body's object, when that is another
//      one), then to those of the second. Only active, enabled components hear
//      them, and a pair whose collider has been destroyed is dropped. In a
//      Collision, relativeVelocity is the hearer's body velocity minus the other
//      body's (each as the step began; zero for a collider without a body), and
//      normal points from the other collider towards the hearer's.
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace zav {

class Collider;
class Joint;
class PhysicMaterial;
class RigidBody;

class PhysicsScene final : public World::Service, public PhysicsHooks {
public:
    static const char kServiceKey;
    // The world's physics, made (and installed as its physics hooks) on first use.
    static PhysicsScene& of(World& world);

    explicit PhysicsScene(World& world);
    ~PhysicsScene() override;

    PhysicsWorld& backend() { return backend_; }
    void stepAndReport(float fixedDelta) override;
    // Makes what was enabled since the last step, so that it can be used at once.
    void settle() {
        if (dirty_) rebuild();
    }

    void enable(RigidBody& rb);
    void disable(RigidBody& rb);
    void enable(Collider& c);
    void disable(Collider& c);
    void enable(Joint& j);
    void disable(Joint& j);
    void forget(PhysicMaterial& m);

    // A collider's field was written (Collider::fieldsChanged).
    void noteFieldsChanged() { ++fieldChanges_; }

    // A body whose transform was moved by code since the last step jumps there now.
    void teleportIfMoved(RigidBody& rb);

    // The component behind a backend collider, if it is still alive.
    Collider* collider(ColliderId id) const;

private:
    void rebuild();
    void makeBody(RigidBody& rb);
    void placeCollider(Collider& c);
    void dropCollider(Collider& c);
    void makeJoint(Joint& j);
    void pushBody(RigidBody& rb);
    void pushCollider(Collider& c);
    // Whether nothing the collider is made from changed since its last push: no field was
    // written, its layer and the change counts of its transforms read as before.
    // A static collider's transforms are checked only when a watched transform changed.
    static bool unchanged(const Collider& c, bool staticPlacementsStill);
    void pushMaterials();
    void writeBack();
    void deliver();
    MaterialId materialId(const PhysicMaterial* m);

    World& world_;
    PhysicsWorld backend_;
    std::vector<RigidBody*> bodies_;  // live ones, parents before children
    std::vector<Collider*> colliders_;
    std::vector<Collider*> bodyColliders_;  // those of colliders_ on a body, as last made
    std::vector<Joint*> joints_;
    std::vector<PhysicMaterial*> materials_;  // those with a backend material
    std::vector<std::pair<ColliderId, Ref<Collider>>> bySlot_;
    std::vector<ContactEvent> delivery_;
    bool dirty_ = false;
    uint64_t watchedChangesSeen_ = 0;
    uint64_t fieldChanges_ = 0;
    uint64_t fieldChangesSeen_ = 0;
    uint64_t layerChangesSeen_ = 0;
};

}  // namespace zav
