#include "platform/vehicles/RayCastWheels.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace zav {

namespace {
// Force that stops `speed` (along one direction) of `mass` within one step.
float stoppingForce(float speed, float mass, float dt) { return dt > 0 ? -speed * mass / dt : 0.0f; }
}  // namespace

int groundedWheels(const std::vector<VehicleWheel>& wheels) {
    int n = 0;
    for (const VehicleWheel& w : wheels) n += w.grounded ? 1 : 0;
    return n;
}

void stepWheels(World& world, RigidBody& body, std::vector<VehicleWheel>& wheels, const SuspensionSettings& s,
                const WheelCommand& command, float dt, uint32_t layerMask) {
    const Transform& t = body.transform();
    const Quat rotation = t.rotation();
    const Vec3 up = rotation * Vec3::up();

    // First the rays, so that the grip can share the body's mass among the wheels on the ground.
    for (VehicleWheel& w : wheels) {
        w.steerAngle = w.steer ? command.steerAngle : 0.0f;
        Vec3 mount = t.transformPoint(w.position);
        RayHit hit;
        w.grounded = Physics::raycast(world, mount, -up, s.distance + w.radius, hit, layerMask);
        if (w.grounded) {
            w.suspensionLength = clamp(hit.distance - w.radius, 0.0f, s.distance);
            w.contactPoint = hit.point;
            w.contactNormal = hit.normal;
        } else {
            w.suspensionLength = s.distance;
            w.load = 0;
        }
        w.compression = s.distance > 0 ? 1.0f - w.suspensionLength / s.distance : 0.0f;
    }
    const int onGround = groundedWheels(wheels);
    int driven = 0;
    for (const VehicleWheel& w : wheels) driven += (w.drive && w.grounded) ? 1 : 0;
    const float massShare = onGround > 0 ? body.mass / static_cast<float>(onGround) : 0.0f;

    for (VehicleWheel& w : wheels) {
        Vec3 mount = t.transformPoint(w.position);
        Vec3 heading = rotation * (Quat::angleAxis(w.steerAngle, Vec3::up()) * Vec3::forward());
        if (!w.grounded) {
            // A free wheel keeps turning at the speed it had.
            continue;
        }
        // Suspension: spring on the compression, damper on the mount's speed along the body's up.
        float compressed = s.distance - w.suspensionLength;
        float upSpeed = dot(body.pointVelocity(mount), up);
        float load = std::fmax(0.0f, s.spring * compressed - s.damper * upSpeed);
        w.load = load;
        body.addForceAtPosition(up * load, mount);

        // Tyre: heading and side in the ground's plane.
        Vec3 n = w.contactNormal;
        Vec3 forward = projectOnPlane(heading, n);
        if (forward.sqrMagnitude() < 1e-8f) continue;
        forward = forward.normalized();
        Vec3 side = cross(n, forward).normalized();
        Vec3 wheelCentre = mount - up * w.suspensionLength;
        Vec3 v = body.pointVelocity(wheelCentre);
        float forwardSpeed = dot(v, forward);
        float sideSpeed = dot(v, side);

        float sideForce = stoppingForce(sideSpeed, massShare, dt) * s.sideGrip;
        float along = 0;
        if (w.drive && driven > 0) along += command.driveForce / static_cast<float>(driven);
        // Brake and rolling resistance slow the wheel, never push it backwards.
        float slowing = s.rollingResistance * load + (w.brake ? command.brakeForce : 0.0f);
        float stop = std::fabs(stoppingForce(forwardSpeed, massShare, dt));
        float resist = std::fmin(slowing, stop);
        along += forwardSpeed > 0 ? -resist : resist;

        // The tyre's grip is one circle: sideways and along the heading share it.
        float grip = s.friction * load;
        float total = std::sqrt(sideForce * sideForce + along * along);
        if (total > grip && total > 0) {
            float k = grip / total;
            sideForce *= k;
            along *= k;
        }
        Vec3 at = wheelCentre + up * (dot(body.worldCenterOfMass() - wheelCentre, up) * s.gripHeight);
        body.addForceAtPosition(side * sideForce + forward * along, at);
        w.spin = std::fmod(w.spin + forwardSpeed / std::fmax(w.radius, 0.01f) * dt * kRadToDeg, 360.0f);
    }
}

void placeWheelVisuals(const SceneObject& bodyObject, std::vector<VehicleWheel>& wheels) {
    for (VehicleWheel& w : wheels) {
        SceneObject* visual = w.visual.get();
        if (!visual) continue;
        Transform& vt = visual->transform();
        Vec3 local = w.position - Vec3::up() * w.suspensionLength;
        if (vt.parent() == &bodyObject.transform()) {
            vt.localPosition = local;
            vt.localRotation = Quat::euler(0, w.steerAngle, 0) * Quat::euler(w.spin, 0, 0);
        } else {
            vt.setPosition(bodyObject.transform().transformPoint(local));
            vt.setRotation(bodyObject.transform().rotation() * Quat::euler(0, w.steerAngle, 0) * Quat::euler(w.spin, 0, 0));
        }
    }
}

ZAV_RECORD(VehicleWheel) {
    t.field("position", &VehicleWheel::position);
    t.field("radius", &VehicleWheel::radius);
    t.field("steer", &VehicleWheel::steer);
    t.field("drive", &VehicleWheel::drive);
    t.field("brake", &VehicleWheel::brake);
    t.field("visual", &VehicleWheel::visual);
    t.state("grounded", &VehicleWheel::grounded);
    t.state("compression", &VehicleWheel::compression);
    t.state("suspensionLength", &VehicleWheel::suspensionLength);
    t.state("steerAngle", &VehicleWheel::steerAngle);
    t.state("load", &VehicleWheel::load);
}

ZAV_RECORD(SuspensionSettings) {
    t.field("distance", &SuspensionSettings::distance);
    t.field("spring", &SuspensionSettings::spring);
    t.field("damper", &SuspensionSettings::damper);
    t.field("friction", &SuspensionSettings::friction);
    t.field("sideGrip", &SuspensionSettings::sideGrip);
    t.field("rollingResistance", &SuspensionSettings::rollingResistance);
    t.field("gripHeight", &SuspensionSettings::gripHeight);
}

}  // namespace zav
