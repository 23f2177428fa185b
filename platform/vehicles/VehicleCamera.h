#pragma once
// The vehicle camera, on a camera's object: each late update it follows the vehicle it
// is given (`target`), or else the scene manager's active player vehicle.
//   mode 0: behind and above the vehicle, turning behind its heading;
//   mode 1: first person, at the vehicle's `driverView` (or a driver's seat guess),
//           looking where the vehicle looks.
// `changeModeKey` (or ChangeMode) steps through the modes.
//
// VehicleCameraOrbit, beside it: while enabled it turns the camera slowly around the
// vehicle instead (the mouse's motion turns it further), as on a vehicle choice screen;
// the vehicle camera leaves the placement to it meanwhile.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class VehicleController;
class VehicleSceneManager;

class VehicleCamera : public Component {
public:
    static constexpr int kModeCount = 2;
    static constexpr int kFirstPerson = 1;

    Ref<VehicleController> target;  // empty: the active player vehicle
    int mode = 0;
    std::string changeModeKey = "C";
    float distance = 8;
    float height = 3;
    float lookHeight = 1.2f;
    float followDamping = 6;
    float rotationDamping = 3;
    Vec3 firstPersonOffset{-0.4f, 1.6f, 0.6f};  // without a driverView, in the vehicle's frame

    VehicleController* vehicle() const;
    void ChangeMode();
    // Jumps to the resting place of the current mode.
    void snap();

    void onEnabled() override;
    void onUpdate() override;
    void onLateUpdate() override;

private:
    void place(float t);
    float heading_ = 0;
    bool placed_ = false;
    const void* placedFor_ = nullptr;
    mutable Ref<VehicleSceneManager> manager_;
};

class VehicleCameraOrbit : public Component {
public:
    float distance = 7;
    float height = 2;
    float lookHeight = 0.8f;
    float orbitSpeed = 15;          // degrees per second
    float mouseSensitivity = 0.25f;  // degrees per pixel of mouse motion
    float yaw = 30;                 // state: degrees around the vehicle

    void onLateUpdate() override;
};

}  // namespace zav
