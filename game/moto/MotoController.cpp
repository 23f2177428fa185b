/*
 * Simulates the bike with forces on rigid bodies, split between frame and physics step. The frame
 * update finds out by raycast whether the bike is on a wheelie, writes the speedometer and smooths
 * the input axes; the physics step turns these into steering, drive, damping, levelling and
 * wheelie pull. Its order matters: the gear ratio is computed before the drive force that uses it,
 * and the air probe sets the flags that levelling reads. The drive and the brake come before that
 * probe, so they work with the air state of the previous step.
 */
#include "game/moto/MotoController.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RigidBody.h"

namespace zav {

namespace {
constexpr float kWheelieProbeLength = 0.6f;
constexpr float kWheelGroundDistance = 0.5f;  // sideways damping only for a wheel this close to the ground
constexpr float kAirborneDistance = 1.5f;     // from one unit above the bike's origin
constexpr float kInfinity = std::numeric_limits<float>::infinity();

RigidBody* bodyOf(const Ref<SceneObject>& o) { return o ? o->getComponent<RigidBody>() : nullptr; }
ConfigurableJoint* jointOf(const Ref<SceneObject>& o) { return o ? o->getComponent<ConfigurableJoint>() : nullptr; }
}  // namespace

GearState gearForSpeed(float speed, int numOfGears) {
    // Without a gear span there is no gearbox: gear 0, ratio 0 (instead of a division by zero).
    if (numOfGears <= 0) return {};
    const float n = static_cast<float>(numOfGears);
    // Gear 1 starts at speed 0 and each gear spans as many speed units as there are gears. With 5
    // gears a speed of 12 gives (12 + 5) / 5 = 3.4, so gear 3 at ratio 0.4.
    const float position = (speed + n) / n;
    // Clamped as a float first, so a wild speed cannot overflow the conversion.
    const float g = clamp(std::floor(position), 0.0f, n);
    GearState s;
    s.gear = static_cast<int>(g);
    // Beyond the top gear's span the ratio stays at 1: with 5 gears a speed of 30 gives position
    // 7, gear 5 and a difference of 2, cut to 1.
    s.ratio = clamp01(position - g);
    return s;
}

void formatSpeedometer(float speed, std::string& out) {
    // nearbyint rounds in the current mode, which is to-nearest-even.
    const double kmh = std::nearbyint(static_cast<double>(speed * 3.6f));
    char buf[48];
    // Limited to 1e15 either way, the number takes at most 17 characters and fits the buffer, so
    // r.ptr is the end of the digits; the 8 bytes held back have room for the 5 characters of the
    // suffix. A speed of 10 gives "36 km/h".
    auto r = std::to_chars(buf, buf + sizeof buf - 8, static_cast<long long>(clamp(static_cast<float>(kmh), -1e15f, 1e15f)));
    char* end = r.ptr;
    for (char c : std::string_view(" km/h")) *end++ = c;
    out.assign(buf, end);
}

void MotoController::onCreated() {
    // The bike stands upright on its yaw: pitch and roll are cleared.
    Vec3 e = transform().eulerAngles();
    transform().setRotation(Quat::euler(0, e.y, 0));
}

void MotoController::onStarted() {
    rb = object().getComponent<RigidBody>();
    // An infinite limit leaves the spin uncapped, here and for the wheels below, so torque and
    // drag decide how fast a wheel turns.
    if (rb) rb->setMaxAngularVelocity(kInfinity);
    // A setting of the whole world and not of this bike: each bike that starts writes it again.
    world().time().targetFrameRate = 60;

    fWheelRb = bodyOf(motoGeometry.fPhysicsWheel);
    if (fWheelRb) fWheelRb->setMaxAngularVelocity(kInfinity);
    if (hasSecondaryWheel()) {
        secondaryFWheelRb = bodyOf(motoGeometry.secondaryFPhysicsWheel);
        if (secondaryFWheelRb) secondaryFWheelRb->setMaxAngularVelocity(kInfinity);
    }
    rWheelRb = bodyOf(motoGeometry.rPhysicsWheel);
    if (rWheelRb) rWheelRb->setMaxAngularVelocity(kInfinity);

    currentTopSpeed = engineSettings.topSpeed;
    if (motoGeometry.handles) initialHandlesRotation = motoGeometry.handles->transform().localRotation();

    fPhysicsWheelConfigJoint = jointOf(motoGeometry.fPhysicsWheel);
    if (hasSecondaryWheel()) secondaryFPhysicsWheelConfigJoint = jointOf(motoGeometry.secondaryFPhysicsWheel);
    rPhysicsWheelConfigJoint = jointOf(motoGeometry.rPhysicsWheel);

    // A missing controller is only warned about, since both of its uses in the physics step accept
    // null.
    manobraController = world().findFirst<ManobraController>();
    if (!manobraController) log::warning("ManobraController não encontrado na cena.");
}

// --- every frame ------------------------------------------------------------------------------

void MotoController::onUpdate() {
    // On a wheelie exactly while the front has nothing within reach below it and the rear has ground.
    const Vec3 bikeDown = -transform().up();
    // The front ray follows the bike's own down and so tilts with the raised nose, while the rear
    // ray goes straight down in the world. The rear one is cast only when the front one finds
    // nothing.
    if (Physics::raycast(world(), motoGeometry.fVisualWheel->transform().position(), bikeDown, kWheelieProbeLength))
        isOnWheelie = false;
    else
        isOnWheelie = Physics::raycast(world(), motoGeometry.rPhysicsWheel->transform().position(), Vec3::down(),
                                       kWheelieProbeLength);

    if (speedometerText) formatSpeedometer(speed(), speedometerText->text);

    ApplyCustomInput();
}

float MotoController::CustomInput(std::string_view axisName, float& value, float sensitivity, float returnRate, bool raw) {
    const float v = world().input().axis(axisName);
    // Unscaled time, so the controls respond at the same rate when the game's time is slowed.
    const float dt = world().time().unscaledDelta;
    // Raw input is passed on unsmoothed; both rates are ignored then, and the caller gives zeros
    // for them.
    if (raw) {
        value = v;
    } else if (v != 0.0f) {
        // With a sensitivity of 2 and a held key, a frame of 0.02 s adds 0.04, so full deflection
        // takes 25 frames from the centre.
        value = clamp(value + v * sensitivity * dt, -1.0f, 1.0f);
    } else if (value != 0.0f) {
        // The size shrinks, stops at 0 and gets its sign back: 0.03 less a step of 0.05 ends at 0
        // and not at -0.02. Reaching an exact zero matters, because the centre-of-mass step tests
        // the steering axis for equality with 0.
        value = std::copysign(clamp01(std::fabs(value) - returnRate * dt), value);
    }
    return value;
}

void MotoController::ApplyCustomInput() {
    // The touch controls, when the bike carries them, write the inputs instead.
    if (object().getComponent("MobileController")) return;
    CustomInput("Horizontal", customSteerAxis, steerControls.x, steerControls.y, false);
    CustomInput("Vertical", customAccelerationAxis, 1.0f, 1.0f, false);
    CustomInput("Horizontal", customLeanAxis, steerControls.x, steerControls.y, false);
    // The throttle is kept twice: the raw value decides at once whether the bike drives or brakes,
    // the smoothed one sets how strongly the rear wheel is turned.
    CustomInput("Vertical", rawCustomAccelerationAxis, 0.0f, 0.0f, true);
    wheelieInput = world().input().key("LeftShift");
}

// --- every physics step -----------------------------------------------------------------------

float MotoController::speed() const { return rb ? rb->velocity().magnitude() : 0.0f; }

void MotoController::onPhysicsStep() {
    Transform& bike = transform();
    const float dt = world().time().fixedDelta;
    const float speed = this->speed();
    // The curve gives the steering lock for the current speed and the axis takes a share of it:
    // half input on a value of 30 degrees turns the wheel by 15.
    const float steer = customSteerAxis * steerAngle.evaluate(speed);
    Vec3 bikeEuler = bike.eulerAngles();

    // 1. Front wheel steering: turn the wheel, then the joint's axis with it (the joint keeps
    // its anchor, so this is safe every step).
    motoGeometry.fPhysicsWheel->transform().setRotation(Quat::euler(bikeEuler.x, bikeEuler.y + steer, 0));
    if (fPhysicsWheelConfigJoint) fPhysicsWheelConfigJoint->setAxis(Vec3::right());
    if (hasSecondaryWheel()) {
        motoGeometry.secondaryFPhysicsWheel->transform().setRotation(Quat::euler(bikeEuler.x, bikeEuler.y + steer, 0));
        if (secondaryFPhysicsWheelConfigJoint) secondaryFPhysicsWheelConfigJoint->setAxis(Vec3::right());
    }

    // 2. Centre of mass: forward while the throttle pulls straight, less so high in the gear.
    if (stuntMode) {
        // In a stunt the centre moves to the middle of the box, so the bike flips about its body
        // and not about the riding offset.
        if (auto* box = object().getComponent<BoxCollider>()) rb->setCenterOfMass(box->center());
    } else {
        // The ratio is still that of the previous step here. At 0.4 the centre moves 1 - 0.2 = 0.8
        // forward, at a full 1 only 0.5.
        const float d = (rawCustomAccelerationAxis > 0 && customSteerAxis == 0) ? 1.0f - 0.5f * engineSettings.gearRatio : 0.0f;
        rb->setCenterOfMass(centerOfMassOffset + Vec3(0, 0, d));
    }

    // 3. Gear.
    if (currGear != prevGear) startSequence(GearChange(0.15f));
    // Copied before the new gear is computed, so a change found below is noticed in the next step
    // and starts a single shift.
    prevGear = currGear;
    const GearState gear = gearForSpeed(speed, engineSettings.numOfGears);
    currGear = gear.gear;
    // Skipped during a shift, so the zero that GearChange has written is not overwritten.
    if (changeGear) engineSettings.currentGear = currGear;
    engineSettings.gearRatio = gear.ratio;

    const Vec3 forward = bike.forward();
    const Vec3 right = bike.right();
    const Curve& accel = engineSettings.accelerationCurve;

    // 4-5. Drive: torque on the rear wheel (none in gear 0, as during a shift) and a push on the body.
    if (rawCustomAccelerationAxis > 0) {
        // The gear counts only as none or full: clamp01 turns gear 1 and anything above it into 1,
        // so a higher gear adds no torque.
        rWheelRb->addTorque(right * engineSettings.torque * customAccelerationAxis *
                                clamp01(static_cast<float>(engineSettings.currentGear)),
                            ForceMode::Force);
        // The wheel may spin up in the air, but the push on the body needs ground under the bike.
        if (!isAirborne) rb->addForce(forward * accel.evaluate(engineSettings.gearRatio), ForceMode::Force);
    }

    // 6. Reversing, slowly.
    if (speed < engineSettings.reversingSpeed && rawCustomAccelerationAxis < 0 && !isAirborne)
        rb->addForce(forward * accel.evaluate(customAccelerationAxis) * -0.5f, ForceMode::Force);

    // 7. Braking, only while still rolling forwards.
    const float localForward = bike.inverseTransformDirection(rb->velocity()).z;
    // The speed used so far is a magnitude without a sign, so the direction has to come from the
    // velocity along the bike's own forward axis.
    isReversing = localForward < 0;
    // Standing still counts as forwards. Below reversingSpeed both pushes therefore act until the
    // bike rolls back, -0.5 and -2 making -2.5 times the curve's value; after that only the -0.5
    // is left.
    if (rawCustomAccelerationAxis < 0 && localForward >= 0 && !isAirborne)
        rb->addForce(forward * accel.evaluate(customAccelerationAxis) * -2.0f, ForceMode::Force);

    // 8.
    pickUpSpeed = std::min(speed * 0.2f, 1.0f);

    // 9. Handlebars: on a wheelie they turn against the steering.
    if (motoGeometry.handles) {
        const float w = isOnWheelie ? -1.0f : 1.0f;
        motoGeometry.handles->transform().setLocalRotation(
            Quat::angleAxis(steerAngle.evaluate(speed) * customSteerAxis * w, RotationAxis));
    }

    // 10. The front visual wheel spins with the rear physics wheel.
    const Quat rearWheelRotation = motoGeometry.rPhysicsWheel->transform().rotation();
    // The wheel's world rotation is taken relative to the bike, which keeps the bike's own turn
    // out of the spin. A visual wheel without a child is left as it is.
    if (Transform* spin = motoGeometry.fVisualWheel->transform().child(0))
        spin->setLocalRotation(bike.rotation().inverse() * rearWheelRotation);

    // 11. Second front wheel.
    if (hasSecondaryWheel()) {
        Transform& visual = motoGeometry.secondaryFVisualWheel->transform();
        visual.setPosition(motoGeometry.secondaryFPhysicsWheel->transform().position());
        visual.setRotation(Quat::euler(-customSteerAxis * axisAngle * xQuat, steer, -customSteerAxis * axisAngle * zQuat));
        if (Transform* spin = visual.child(0)) spin->setLocalRotation(rearWheelRotation);
    }

    // 12. Lean.
    turnLeanAmount = -(std::min(speed * 0.1f, 1.0f) * leanCurve.evaluate(customLeanAxis));

    // 13. Friction.
    if (auto* m = wheelFrictionSettings.fPhysicMaterial.get()) {
        // In both friction settings x is the static and y the dynamic value; they are written in
        // every step, so a change made while riding takes hold at once.
        m->setStaticFriction(wheelFrictionSettings.fFriction.x);
        m->setDynamicFriction(wheelFrictionSettings.fFriction.y);
    }
    if (auto* m = wheelFrictionSettings.rPhysicMaterial.get()) {
        m->setStaticFriction(wheelFrictionSettings.rFriction.x);
        m->setDynamicFriction(wheelFrictionSettings.rFriction.y);
    }

    // 14. Sideways damping of the wheels on the ground.
    dampSideways(*motoGeometry.fPhysicsWheel, *fWheelRb, wheelFrictionSettings.fFriction);
    dampSideways(*motoGeometry.rPhysicsWheel, *rWheelRb, wheelFrictionSettings.rFriction);
    if (hasSecondaryWheel() && secondaryFWheelRb)
        dampSideways(*motoGeometry.secondaryFPhysicsWheel, *secondaryFWheelRb, wheelFrictionSettings.fFriction);

    // 15. Air probe, from one unit above the bike.
    if (Physics::raycast(world(), bike.position() + Vec3::up(), Vec3::down(), kUnlimited, hit)) {
        // The ray starts one unit up, so a distance of 1.5 means the origin is half a unit above
        // the ground. When the ray finds nothing, isAirborne and stuntMode keep their last values.
        isAirborne = hit.distance > kAirborneDistance;
        // The threshold is compared with the same distance and therefore includes that one unit
        // too.
        if (hit.distance > airTimeSettings.heightThreshold && airTimeSettings.freestyle) {
            stuntMode = true;
            // Throttle and brake flip the bike forwards and backwards in the air.
            rb->addTorque(right * rawCustomAccelerationAxis * 22.0f * airTimeSettings.airTimeRotationSensitivity,
                          ForceMode::Impulse);
        } else {
            stuntMode = false;
        }
    }

    // 16. Leveling.
    level(turnLeanAmount + GroundConformity(groundConformity));

    // 17. Deceleration of the front wheel.
    const Vec3 frontVelocity = fWheelRb->velocity();
    // The change over one fixed step, scaled to a second: going from 10 to 9.8 in 0.02 s gives
    // -10. It must be taken before lastVelocity is replaced below.
    deceleration = (frontVelocity - lastVelocity) / dt;
    lastVelocity = frontVelocity;
    lastDeceleration = deceleration;

    // 18. Wheelie drive: the bike is pulled nose-up towards a steep climb.
    if (wheelieInput && rawCustomAccelerationAxis > 0) {
        // The strong drag damps the rotation while the nose is pulled up; the other branch puts it
        // back as soon as key or throttle is released.
        rb->setAngularDrag(20);
        wheeliePower = customAccelerationAxis * 250.0f;
        const Vec3 f = bike.forward();
        // The target keeps the heading and only raises the height: from level ground it points up
        // at about 72 degrees.
        const Quat q = Quat::fromTo(f, Vec3(f.x, 3.1f, f.z));
        // The vector part of a quaternion is the turn axis times the sine of half the angle, so
        // the pull eases off as the nose comes up. From level at full throttle it is about 0.59 *
        // 250 = 147.
        rb->addTorque(Vec3(q.x, q.y, q.z) * wheeliePower, ForceMode::Acceleration);
    } else {
        rb->setAngularDrag(2);
    }

    // 19. On a wheelie steering yaws the bike on its rear wheel and braking brings the front down;
    // off a wheelie every stunt ends.
    if (isOnWheelie) {
        rb->addRelativeTorque(Vec3(0, customSteerAxis * dsCONFIG.wheelieAngularMultiplier, 0), ForceMode::Acceleration);
        // The axis is negative here, so the factor -5 makes the pitch torque positive, which is
        // nose down: -0.5 gives 2.5 times WheelieBrakeForce.
        if (customAccelerationAxis < 0)
            rb->addRelativeTorque(Vec3(customAccelerationAxis * -5.0f * dsCONFIG.WheelieBrakeForce, 0, 0),
                                  ForceMode::Acceleration);
    } else {
        // Repeated in every step off a wheelie, so buttons that a trigger volume has shown stay
        // out only while a wheelie lasts.
        if (manobraController) manobraController->DesativarTodasManobras();
        SetButtonsActive(false);
    }
}

void MotoController::dampSideways(SceneObject& wheel, RigidBody& body, Vec2 friction) {
    // A local result, because the member hit belongs to the air probe and is read from outside as
    // hitDistance.
    RayHit ground;
    if (!Physics::raycast(world(), wheel.transform().position(), Vec3::down(), kUnlimited, ground)) return;
    if (ground.distance >= kWheelGroundDistance) return;
    Vec3 local = wheel.transform().inverseTransformDirection(body.velocity());
    // Only the sideways part is cut: frictions of 1.5 and 1 leave 1 / 2.5 = 0.4 of it in each
    // step. A sum between 0 and 1 leaves it whole, since the clamp stops at 1, even for the
    // infinite quotient of a zero sum.
    local.x *= clamp01(1.0f / (friction.x + friction.y));
    body.setVelocity(wheel.transform().transformDirection(local));
}

void MotoController::level(float z) {
    Transform& bike = transform();
    const Vec3 e = bike.eulerAngles();
    const float dt = world().time().fixedDelta;
    if (airTimeSettings.freestyle) {
        // During a stunt the flips own the rotation, and levelling would work against them.
        if (stuntMode) return;
        // Both blends go a share of the way per step. At 0.02 s and a sensitivity of 1 that is 2
        // percent in the air and 20 percent on the ground, where the bike keeps the pitch of the
        // slope.
        if (isAirborne)  // pitch level in the air
            bike.setRotation(lerp(bike.rotation(), Quat::euler(0, e.y, z), dt * airTimeSettings.groundSnapSensitivity));
        else
            bike.setRotation(lerp(bike.rotation(), Quat::euler(e.x, e.y, z), dt * 10.0f * airTimeSettings.groundSnapSensitivity));
    } else {
        // Without freestyle the lean is set outright, with no blending.
        bike.setRotation(Quat::euler(e.x, e.y, z));
    }
}

float MotoController::GroundConformity(bool toggle) {
    // With the toggle off the roll stored last is returned again, not zero.
    if (toggle) groundZ = transform().eulerAngles().z;
    return groundZ;
}

void MotoController::SetButtonsActive(bool isActive) { setStuntButtonsActive(manobraController.get(), isActive); }

Sequence MotoController::GearChange(float time) {
    // While this is false the physics step leaves currentGear alone, so the zero below lasts for
    // the whole wait and the rear wheel gets no drive torque.
    changeGear = false;
    engineSettings.currentGear = 0;
    co_await waitSeconds(time);
    changeGear = true;
}

// --- registration -----------------------------------------------------------------------------

ZAV_RECORD(EngineSettings) {
    t.field("numOfGears", &EngineSettings::numOfGears);
    t.field("torque", &EngineSettings::torque);
    t.field("accelerationCurve", &EngineSettings::accelerationCurve);
    t.field("topSpeed", &EngineSettings::topSpeed);
    t.field("reversingSpeed", &EngineSettings::reversingSpeed);
    // The physics step overwrites this and gearRatio, so a value given in the scene does not last
    // once the bike runs.
    t.field("currentGear", &EngineSettings::currentGear);
    t.field("gearRatio", &EngineSettings::gearRatio);
}

ZAV_RECORD(DSCONFIG) {
    t.field("WheelieBrakeForce", &DSCONFIG::WheelieBrakeForce);
    t.field("WheelieMultiplier", &DSCONFIG::WheelieMultiplier);
    t.field("WheelieDrag", &DSCONFIG::WheelieDrag);
    t.field("wheelieAngularMultiplier", &DSCONFIG::wheelieAngularMultiplier);
}

ZAV_RECORD(AirTimeSettings) {
    t.field("freestyle", &AirTimeSettings::freestyle);
    t.field("airTimeRotationSensitivity", &AirTimeSettings::airTimeRotationSensitivity);
    t.field("heightThreshold", &AirTimeSettings::heightThreshold);
    t.field("groundSnapSensitivity", &AirTimeSettings::groundSnapSensitivity);
}

ZAV_RECORD(MotoGeometry) {
    t.field("handles", &MotoGeometry::handles);
    t.field("fVisualWheel", &MotoGeometry::fVisualWheel);
    t.field("fPhysicsWheel", &MotoGeometry::fPhysicsWheel);
    t.field("rPhysicsWheel", &MotoGeometry::rPhysicsWheel);
    t.field("secondaryFVisualWheel", &MotoGeometry::secondaryFVisualWheel);
    t.field("secondaryFPhysicsWheel", &MotoGeometry::secondaryFPhysicsWheel);
}

ZAV_RECORD(WheelFrictionSettings) {
    t.field("fPhysicMaterial", &WheelFrictionSettings::fPhysicMaterial);
    t.field("rPhysicMaterial", &WheelFrictionSettings::rPhysicMaterial);
    t.field("fFriction", &WheelFrictionSettings::fFriction);
    t.field("rFriction", &WheelFrictionSettings::rFriction);
}

ZAV_COMPONENT(MotoController) {
    t.field("engineSettings", &MotoController::engineSettings);
    t.field("motoGeometry", &MotoController::motoGeometry);
    t.field("wheelFrictionSettings", &MotoController::wheelFrictionSettings);
    t.field("steerAngle", &MotoController::steerAngle);
    t.field("steerControls", &MotoController::steerControls);
    t.field("leanCurve", &MotoController::leanCurve);
    t.field("axisAngle", &MotoController::axisAngle);
    t.field("centerOfMassOffset", &MotoController::centerOfMassOffset);
    t.state("isReversing", &MotoController::isReversing);
    t.state("isAirborne", &MotoController::isAirborne);
    t.state("stuntMode", &MotoController::stuntMode);
    t.state("rb", &MotoController::rb);
    t.state("fWheelRb", &MotoController::fWheelRb);
    t.state("secondaryFWheelRb", &MotoController::secondaryFWheelRb);
    t.state("rWheelRb", &MotoController::rWheelRb);
    t.field("turnAngle", &MotoController::turnAngle);
    t.field("xQuat", &MotoController::xQuat);
    t.field("zQuat", &MotoController::zQuat);
    t.state("turnLeanAmount", &MotoController::turnLeanAmount);
    // Only the distance of the last air probe is exposed, read afresh on each access.
    t.property("hitDistance", [](const MotoController& m) { return m.hit.distance; });
    t.state("customSteerAxis", &MotoController::customSteerAxis);
    t.state("customLeanAxis", &MotoController::customLeanAxis);
    t.state("customAccelerationAxis", &MotoController::customAccelerationAxis);
    t.state("rawCustomAccelerationAxis", &MotoController::rawCustomAccelerationAxis);
    t.field("isRaw", &MotoController::isRaw);
    t.state("currentTopSpeed", &MotoController::currentTopSpeed);
    t.state("pickUpSpeed", &MotoController::pickUpSpeed);
    t.state("initialLowerForkLocalRotaion", &MotoController::initialLowerForkLocalRotaion);
    t.state("initialHandlesRotation", &MotoController::initialHandlesRotation);
    t.state("fPhysicsWheelConfigJoint", &MotoController::fPhysicsWheelConfigJoint);
    t.state("secondaryFPhysicsWheelConfigJoint", &MotoController::secondaryFPhysicsWheelConfigJoint);
    t.state("rPhysicsWheelConfigJoint", &MotoController::rPhysicsWheelConfigJoint);
    t.field("groundConformity", &MotoController::groundConformity);
    t.field("hitGround", &MotoController::hitGround);
    t.field("theRay", &MotoController::theRay);
    t.field("fDrive", &MotoController::fDrive);
    t.field("rYDrive", &MotoController::rYDrive);
    t.field("rZDrive", &MotoController::rZDrive);
    t.state("groundZ", &MotoController::groundZ);
    t.state("lastVelocity", &MotoController::lastVelocity);
    t.state("deceleration", &MotoController::deceleration);
    t.state("lastDeceleration", &MotoController::lastDeceleration);
    t.field("airTimeSettings", &MotoController::airTimeSettings);
    t.state("currGear", &MotoController::currGear);
    t.state("prevGear", &MotoController::prevGear);
    t.state("changeGear", &MotoController::changeGear);
    t.state("wheelieInput", &MotoController::wheelieInput);
    t.state("wheeliePower", &MotoController::wheeliePower);
    t.field("wheelieTurnAmount", &MotoController::wheelieTurnAmount);
    t.field("RotationAxis", &MotoController::RotationAxis);
    t.state("isOnWheelie", &MotoController::isOnWheelie);
    t.field("dsCONFIG", &MotoController::dsCONFIG);
    t.field("speedometerText", &MotoController::speedometerText);
    t.state("manobraController", &MotoController::manobraController);
    // Computed on reading; it is 0 until start has found the body.
    t.property("speed", [](const MotoController& m) { return m.rb ? m.rb->velocity().magnitude() : 0.0f; });
    t.op("SetButtonsActive", &MotoController::SetButtonsActive);
    t.op("GroundConformity", &MotoController::GroundConformity);
    t.op("ApplyCustomInput", &MotoController::ApplyCustomInput);
    // Starts a shift of the given length and returns at once; the physics step itself uses 0.15 s.
    t.opWith<float>("GearChange", [](MotoController& m, float time) { m.startSequence(m.GearChange(time)); });
}

}  // namespace zav
