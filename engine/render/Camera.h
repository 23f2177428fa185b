#pragma once
// A camera: draws the layers in its culling mask from its object's placement,
// looking along the object's forward axis (+Z) with +Y up. The desktop player
// draws every enabled camera in order of `depth`, lowest first, so the enabled
// camera with the highest depth ends up on top (findCurrent).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/render/EnumText.h"

namespace zav {

// What the camera clears its picture to before drawing: the sky, or `clearColor`.
enum class CameraClear { Sky, Colour };

class Camera : public Component {
public:
    float depth = 0;
    float fieldOfView = 60;     // vertical, degrees
    float nearClip = 0.3f;      // world units
    float farClip = 1000;
    uint32_t cullingMask = 0xFFFFFFFFu;  // bit n set: objects on layer n are drawn
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClear clearFlags = CameraClear::Sky;
    bool orthographic = false;
    float orthographicSize = 5;  // half the picture's height, when orthographic

    // Whether objects on `layer` are drawn (the layer number is taken modulo 32).
    bool drawsLayer(int layer) const { return (cullingMask >> (static_cast<unsigned>(layer) & 31u)) & 1u; }
    void setLayerDrawn(int layer, bool drawn);

    // World to camera (the camera looks along +Z, left-handed like the world), and camera
    // to clip space (OpenGL-style depth -1..1; Mat4 conventions).
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;

    // The enabled camera on an active object with the highest depth (the one the player
    // sees); among equal depths the first created. Null when there is none.
    static Camera* findCurrent(const World& world);
    // The first enabled camera on an active object tagged "MainCamera", in creation order.
    static Camera* findMain(const World& world);
    // Every enabled camera on an active object, lowest depth first (the drawing order;
    // equal depths in creation order). Fills `out`, reusing its storage.
    static void collectEnabled(const World& world, std::vector<Camera*>& out);
};

inline constexpr std::array<std::pair<CameraClear, const char*>, 2> kCameraClearNames{
    {{CameraClear::Sky, "sky"}, {CameraClear::Colour, "color"}}};
ZAV_ENUM_TEXT_CODEC(CameraClear, kCameraClearNames);

}  // namespace zav
