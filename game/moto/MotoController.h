#pragma once
// The bike physics controller: turns the rider's steering, throttle and wheelie
// inputs into forces and torques on the bike's bodies (the body on this object,
// front and rear wheels joined to it), steers the front wheel and the handlebars,
// picks the gear from the speed, damps the wheels' sideways sliding, levels the
// bike, and lifts it onto the rear wheel and holds the wheelie. Every frame it
// decides whether the bike is on a wheelie (`isOnWheelie`, read by the wheelie
// timer, engine sound and rider posture) and writes the speedometer.
//
// Boarding enables it; leaving and crashes disable it.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/physics/Physics.h"
#include "engine/ui/TextLabel.h"
#include "game/moto/ManobraController.h"

namespace zav {

class RigidBody;
class ConfigurableJoint;
class PhysicMaterial;

struct EngineSettings {
    int numOfGears = 0;  // the speed span of one gear, in units per second
    float torque = 0;    // drive torque factor on the rear wheel
    Curve accelerationCurve;
    float topSpeed = 0;
    float reversingSpeed = 0;  // reversing is allowed below this speed
    // Engine info, kept by the controller:
    int currentGear = 0;  // 0 during a shift
    float gearRatio = 0;  // 0..1: how far into the current gear's span the speed is
};

// Wheelie settings. Only WheelieBrakeForce and wheelieAngularMultiplier take effect.
struct DSCONFIG {
    float WheelieBrakeForce = 5;
    float WheelieMultiplier = 5;
    float WheelieDrag = 15;
    float wheelieAngularMultiplier = 90;
};

struct AirTimeSettings {
    bool freestyle = false;  // air-time stunts allowed
    float airTimeRotationSensitivity = 0;
    float heightThreshold = 0;  // 0.5..10
    float groundSnapSensitivity = 0;
};

struct MotoGeometry {
    Ref<SceneObject> handles, fVisualWheel, fPhysicsWheel, rPhysicsWheel;
    // Optional:
    Ref<SceneObject> secondaryFVisualWheel, secondaryFPhysicsWheel;
};

struct WheelFrictionSettings {
    Ref<PhysicMaterial> fPhysicMaterial, rPhysicMaterial;
    Vec2 fFriction, rFriction;  // x static, y dynamic
};

// The gear for a speed, with N units per second per gear: floor(speed / N) + 1
// clamped to 0..N, and how far the speed has got into that gear (0..1).
struct GearState {
    int gear = 0;
    float ratio = 0;
};
GearState gearForSpeed(float speed, int numOfGears);
// "36 km/h" for 10 units per second: the speed times 3.6, rounded to the nearest
// integer with halves to the even neighbour. Writes into `out` (no allocation once it
// has room).
void formatSpeedometer(float speed, std::string& out);

class MotoController : public Component {
public:
    EngineSettings engineSettings;
    MotoGeometry motoGeometry;
    WheelFrictionSettings wheelFrictionSettings;
    Curve steerAngle;   // front-wheel steering angle in degrees over speed
    Vec2 steerControls;  // x sensitivity, y return rate
    Curve leanCurve;
    float axisAngle = 0;
    Vec3 centerOfMassOffset;
    bool isReversing = false, isAirborne = false, stuntMode = false;
    Ref<RigidBody> rb, fWheelRb, secondaryFWheelRb, rWheelRb;
    float turnAngle = 0;  // unused
    float xQuat = 0, zQuat = 0;
    float turnLeanAmount = 0;
    RayHit hit;  // the last ground probe
    float customSteerAxis = 0, customLeanAxis = 0, customAccelerationAxis = 0, rawCustomAccelerationAxis = 0;
    bool isRaw = false;  // unused
    float currentTopSpeed = 0;
    float pickUpSpeed = 0;
    Quat initialLowerForkLocalRotaion, initialHandlesRotation;
    Ref<ConfigurableJoint> fPhysicsWheelConfigJoint, secondaryFPhysicsWheelConfigJoint, rPhysicsWheelConfigJoint;
    bool groundConformity = false;
    bool hitGround = false;  // unused, like the four below
    Vec3 theRay;
    float fDrive = 0, rYDrive = 0, rZDrive = 0;
    float groundZ = 0;
    Vec3 lastVelocity, deceleration, lastDeceleration;
    AirTimeSettings airTimeSettings;
    int currGear = 0, prevGear = 0;
    bool changeGear = false;
    bool wheelieInput = false;
    float wheeliePower = 0;
    float wheelieTurnAmount = 0;  // unused
    Vec3 RotationAxis;
    bool isOnWheelie = false;
    DSCONFIG dsCONFIG;
    Ref<TextLabel> speedometerText;
    Ref<ManobraController> manobraController;

    void onCreated() override;
    void onStarted() override;
    void onUpdate() override;
    void onPhysicsStep() override;

    void SetButtonsActive(bool isActive);
    float GroundConformity(bool toggle);
    float CustomInput(std::string_view axisName, float& value, float sensitivity, float returnRate, bool raw);
    void ApplyCustomInput();
    Sequence GearChange(float time);

private:
    bool hasSecondaryWheel() const { return motoGeometry.secondaryFVisualWheel && motoGeometry.secondaryFPhysicsWheel; }
    float speed() const;
    void dampSideways(SceneObject& wheel, RigidBody& body, Vec2 friction);
    void level(float z);
};

}  // namespace zav
