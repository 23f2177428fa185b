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

// The mass a push along `dir` at `arm` (from the centre of mass, both in the body's own
// axes) meets: the body's mass, lessened by how easily the push turns it. Taking the
// whole mass for a push that mostly turns the body overshoots every step, and the body
// swings faster and faster about its up axis.
float effectiveMass(float mass, Vec3 inertia, Vec3 arm, Vec3 dir) {
    Vec3 t = cross(arm, dir);
    float turn = 0;
    if (inertia.x > 0) turn += t.x * t.x / inertia.x;
    if (inertia.y > 0) turn += t.y * t.y / inertia.y;
    if (inertia.z > 0) turn += t.z * t.z / inertia.z;
    return 1.0f / (1.0f / mass + turn);
}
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
    const Vec3 velocity = body.velocity();
    const Vec3 spin = body.angularVelocity();
    const Vec3 centre = body.worldCenterOfMass();
    const Vec3 inertia = body.inertia();
    const Quat toLocal = rotation.inverse();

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
        // The damper never more than stops the mount in one step (a light, short body
        // would otherwise rock faster each step).
        float upMass = std::fmin(massShare, effectiveMass(body.mass, inertia, toLocal * (mount - centre), Vec3::up()));
        float damp = clamp(-s.damper * upSpeed, -std::fabs(stoppingForce(upSpeed, upMass, dt)), std::fabs(stoppingForce(upSpeed, upMass, dt)));
        float load = std::fmax(0.0f, s.spring * compressed + damp);
        w.load = load;
        body.addForceAtPosition(up * load, mount);

        // Tyre: heading and side in the ground's plane.
        Vec3 n = w.contactNormal;
        Vec3 forward = projectOnPlane(heading, n);
        if (forward.sqrMagnitude() < 1e-8f) continue;
        forward = forward.normalized();
        Vec3 side = cross(n, forward).normalized();
        Vec3 wheelCentre = mount - up * w.suspensionLength;
        // The tyre slides with the body's travel and its turning about its up axis only: the
        // speed a roll or a pitch gives the wheel is the springs' business, and answering it
        // with grip makes the body rock faster each step.
        Vec3 v = velocity + cross(up * dot(spin, up), wheelCentre - centre);
        float forwardSpeed = dot(v, forward);
        float sideSpeed = dot(v, side);

        Vec3 arm = toLocal * (wheelCentre - centre);
        float sideMass = std::fmin(massShare, effectiveMass(body.mass, inertia, arm, toLocal * side));
        float sideForce = stoppingForce(sideSpeed, sideMass, dt) * s.sideGrip;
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
        Vec3 at = wheelCentre + up * (dot(centre - wheelCentre, up) * s.gripHeight);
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
            vt.setLocalPosition(local);
            vt.setLocalRotation(Quat::euler(0, w.steerAngle, 0) * Quat::euler(w.spin, 0, 0));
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
