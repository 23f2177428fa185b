#include "platform/vehicles/Trailer.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/BallJoint.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicles/VehicleController.h"

namespace zav {

void Trailer::onEnabled() {
    if (!truck) truck = world().findFirst<TruckController>();
    if (coupleWhenActivated && truck) attach(true);
}

// A trailer written before its truck in the scene file is enabled before the truck is:
// it couples once everything has been created.
void Trailer::onStarted() {
    if (coupled || !coupleWhenActivated) return;
    if (!truck) truck = world().findFirst<TruckController>();
    if (!truck) {
        log::error("Trailer " + object().name + ": no active TruckController to couple to.");
        return;
    }
    attach(true);
}

void Trailer::onDisabled() {
    // The joint would otherwise come back from the poses of whenever the trailer is shown again.
    if (auto* joint = object().getComponent<BallJoint>()) joint->setEnabled(false);
    coupled = false;
}

void Trailer::Couple() {
    if (!coupled) attach(false);
}

bool Trailer::attach(bool lineUp) {
    TruckController* t = truck.get();
    RigidBody* truckBody = t ? t->body() : nullptr;
    RigidBody* own = object().getComponent<RigidBody>();
    if (!truckBody || !own) {
        log::error("Trailer " + object().name + ": no truck with a RigidBody to couple to, or no RigidBody on the trailer.");
        return false;
    }
    const Transform& tt = t->transform();
    Vec3 hitch = tt.transformPoint(t->hitchPoint);
    if (lineUp) transform().setRotation(tt.rotation());
    Vec3 pin = transform().transformPoint(kingpin);
    if (!lineUp && distance(hitch, pin) > couplingReach) return false;
    // The kingpin goes onto the hitch, so the joint holds them together from its first step.
    // Both bodies are placed at once: the joint is made from where the bodies stand, and a
    // transform moved by code reaches its body only later in the step.
    own->moveTo(transform().position() + (hitch - pin), transform().rotation());
    truckBody->moveTo(tt.position(), tt.rotation());
    own->setVelocity(truckBody->velocity());
    own->setAngularVelocity(truckBody->angularVelocity());
    BallJoint* joint = object().getComponent<BallJoint>();
    if (!joint) joint = &object().addComponent<BallJoint>();
    joint->setEnabled(false);  // made again from the poses of now
    joint->connectedBody = truckBody;
    joint->anchor = kingpin;
    joint->setEnabled(true);
    coupled = true;
    return true;
}

void Trailer::Uncouple() {
    if (!coupled) return;
    if (auto* joint = object().getComponent<BallJoint>()) joint->setEnabled(false);
    coupled = false;
    log::info("Carreta desengatada.");
}

void Trailer::onPhysicsStep() {
    RigidBody* rb = object().getComponent<RigidBody>();
    if (!rb) return;
    WheelCommand cmd;
    if (!coupled) cmd.brakeForce = parkingBrakeForce;
    else if (TruckController* t = truck.get()) cmd.brakeForce = brakeForce * t->brakeInput;
    uint32_t mask = groundMask != 0 ? groundMask : ~(1u << (static_cast<unsigned>(object().layer()) & 31u));
    stepWheels(world(), *rb, wheels, suspension, cmd, world().time().fixedDelta, mask);
}

void Trailer::onUpdate() { placeWheelVisuals(object(), wheels); }

ZAV_COMPONENT(Trailer) {
    t.field("truck", &Trailer::truck);
    t.field("kingpin", &Trailer::kingpin);
    t.field("coupleWhenActivated", &Trailer::coupleWhenActivated);
    t.field("couplingReach", &Trailer::couplingReach);
    t.field("parkingBrakeForce", &Trailer::parkingBrakeForce);
    t.field("brakeForce", &Trailer::brakeForce);
    t.field("wheels", &Trailer::wheels);
    t.field("suspension", &Trailer::suspension);
    t.field("groundMask", &Trailer::groundMask);
    t.state("coupled", &Trailer::coupled);
    t.op("Couple", &Trailer::Couple);
    t.op("Uncouple", &Trailer::Uncouple);
}

}  // namespace zav
