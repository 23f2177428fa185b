#include "platform/vehicles/Trailer.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicles/VehicleController.h"

#if __has_include("engine/physics/BallJoint.h")
#include "engine/physics/BallJoint.h"
#define ZAV_HAS_BALL_JOINT 1
#else
#define ZAV_HAS_BALL_JOINT 0
#endif

namespace zav {

void Trailer::onStarted() {
    if (!truck) truck = world().findFirst<TruckController>();
    if (coupleAtStart) Couple();
}

void Trailer::Couple() {
    if (coupled) return;
    TruckController* t = truck.get();
    RigidBody* truckBody = t ? t->body() : nullptr;
    RigidBody* own = object().getComponent<RigidBody>();
    if (!truckBody || !own) {
        log::error("Trailer " + object().name + ": no truck with a RigidBody to couple to, or no RigidBody on the trailer.");
        return;
    }
    Vec3 hitch = t->transform().transformPoint(t->hitchPoint);
    Vec3 pin = transform().transformPoint(kingpin);
    if (distance(hitch, pin) > couplingReach) return;
    // The kingpin goes onto the hitch, so the joint holds them together from the start.
    transform().setPosition(transform().position() + (hitch - pin));
    own->setVelocity(truckBody->velocity());
#if ZAV_HAS_BALL_JOINT
    BallJoint* joint = object().getComponent<BallJoint>();
    if (!joint) joint = &object().addComponent<BallJoint>();
    joint->connectedBody = truckBody;
    joint->anchor = kingpin;
    joint->setEnabled(false);  // made again from the poses of now
    joint->setEnabled(true);
    coupled = true;
#else
    log::error("Trailer " + object().name + ": this build has no ball joint; the trailer stays uncoupled.");
#endif
}

void Trailer::Uncouple() {
    if (!coupled) return;
#if ZAV_HAS_BALL_JOINT
    if (BallJoint* joint = object().getComponent<BallJoint>()) joint->setEnabled(false);
#endif
    coupled = false;
    log::info("Carreta desengatada.");
}

void Trailer::onPhysicsStep() {
    RigidBody* rb = object().getComponent<RigidBody>();
    if (!rb) return;
    WheelCommand cmd;
    cmd.brakeForce = coupled ? 0.0f : parkingBrakeForce;
    uint32_t mask = groundMask != 0 ? groundMask : ~(1u << (static_cast<unsigned>(object().layer) & 31u));
    stepWheels(world(), *rb, wheels, suspension, cmd, world().time().fixedDelta, mask);
}

void Trailer::onUpdate() { placeWheelVisuals(object(), wheels); }

ZAV_COMPONENT(Trailer) {
    t.field("truck", &Trailer::truck);
    t.field("kingpin", &Trailer::kingpin);
    t.field("coupleAtStart", &Trailer::coupleAtStart);
    t.field("couplingReach", &Trailer::couplingReach);
    t.field("parkingBrakeForce", &Trailer::parkingBrakeForce);
    t.field("wheels", &Trailer::wheels);
    t.field("suspension", &Trailer::suspension);
    t.field("groundMask", &Trailer::groundMask);
    t.state("coupled", &Trailer::coupled);
    t.op("Couple", &Trailer::Couple);
    t.op("Uncouple", &Trailer::Uncouple);
}

}  // namespace zav
