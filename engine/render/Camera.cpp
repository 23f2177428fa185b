/*
 * Builds a camera's matrices and picks cameras out of a world. The three searches share one walk
 * that skips destroyed or inactive objects and disabled cameras, and its visiting order settles
 * ties. Nothing is cached, so each call sees the current state of the world.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void Camera::setLayerDrawn(int layer, bool drawn) {
    // Only the low five bits of the layer count, which keeps the shift within 32 bits: layer 33
    // acts on bit 1, and -1 on bit 31.
    uint32_t bit = 1u << (static_cast<unsigned>(layer) & 31u);
    cullingMask = drawn ? (cullingMask | bit) : (cullingMask & ~bit);
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Vec3 eye = t.position();
    return Mat4::lookAt(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (orthographic) {
        // These are half extents: size 5 at aspect 2 shows 10 units to either side and 5 up and
        // down.
        float h = orthographicSize, w = orthographicSize * aspect;
        return Mat4::orthographic(-w, w, -h, h, nearClip, farClip);
    }
    return Mat4::perspective(fieldOfView, aspect, nearClip, farClip);
}

namespace {
template <class F>
void forEachEnabledCamera(const World& world, F&& f) {
    for (auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        // An object may carry several cameras, and each enabled one is visited in component order.
        for (auto& c : o->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isActiveAndEnabled()) f(*cam);
    }
}
}  // namespace

Camera* Camera::findCurrent(const World& world) {
    Camera* best = nullptr;
    forEachEnabledCamera(world, [&](Camera& c) {
        // The strict comparison keeps the earlier camera when depths are equal.
        if (!best || c.depth > best->depth) best = &c;
    });
    return best;
}

Camera* Camera::findMain(const World& world) {
    Camera* found = nullptr;
    forEachEnabledCamera(world, [&](Camera& c) {
        if (!found && c.object().compareTag("MainCamera")) found = &c;
    });
    return found;
}

void Camera::collectEnabled(const World& world, std::vector<Camera*>& out) {
    out.clear();
    forEachEnabledCamera(world, [&](Camera& c) { out.push_back(&c); });
    // The sort must be stable, or cameras of equal depth could change their drawing order.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

ZAV_COMPONENT(Camera) {
    t.field("depth", &Camera::depth);
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
    t.field("cullingMask", &Camera::cullingMask);
    t.field("clearColor", &Camera::clearColor);
    t.field("clearFlags", &Camera::clearFlags);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
}

}  // namespace zav
