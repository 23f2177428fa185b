// Ray and sphere casts.
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace zav {

namespace {

bool accepts(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    if ((uint32_t(proxy->m_collisionFilterGroup) & mask) == 0) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || o->hasContactResponse();
}

// Only the query's layer mask decides, not the collider's own mask.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    bool triggers;
    int child = -1;
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    uint32_t mask;
    bool triggers;
    int child = -1;
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestConvexResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Cuts [0, length] along the ray to where it can meet anything at all, so that
// an unlimited ray stays a short, precise segment.
bool clipToBounds(const btVector3& lo, const btVector3& hi, const btVector3& o, const btVector3& d, float& length) {
    float t0 = 0, t1 = length;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    length = t1;
    return true;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, QueryHit* hit, uint32_t layerMask,
                           bool hitTriggers) const {
    Impl& m = *impl_;
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !finite(origin) || !(maxDistance > 0)) return false;
    btVector3 lo, hi;
    m.broadphase->getBroadphaseAabb(lo, hi);
    lo -= btVector3(1, 1, 1);
    hi += btVector3(1, 1, 1);
    float length = maxDistance;
    if (!clipToBounds(lo, hi, bt(origin), bt(dir), length)) return false;
    btVector3 from = bt(origin), to = bt(origin + dir * length);
    RayCallback cb(from, to, layerMask, hitTriggers);
    m.world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        int slot = m.colliderAt(cb.m_collisionObject, cb.child);
        hit->point = toVec(cb.m_hitPointWorld);
        hit->normal = toVec(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * length;
        hit->collider = slot >= 0 ? m.colliderId(uint32_t(slot)) : ColliderId{};
        hit->body = slot >= 0 ? m.bodyId(m.colliders[slot]->body) : BodyId{};
        hit->user = slot >= 0 ? m.colliders[slot]->user : nullptr;
    }
    return true;
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, QueryHit* hit,
                              uint32_t layerMask, bool hitTriggers) const {
    Impl& m = *impl_;
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !finite(origin) || !(maxDistance > 0) || !(radius > 0)) return false;
    btVector3 lo, hi;
    m.broadphase->getBroadphaseAabb(lo, hi);
    btVector3 pad(radius + 1, radius + 1, radius + 1);
    lo -= pad;
    hi += pad;
    float length = maxDistance;
    if (!clipToBounds(lo, hi, bt(origin), bt(dir), length)) return false;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), bt(origin));
    btTransform to(btQuaternion::getIdentity(), bt(origin + dir * length));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), layerMask, hitTriggers);
    m.world->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.hasHit()) return false;
    if (hit) {
        int slot = m.colliderAt(cb.m_hitCollisionObject, cb.child);
        hit->point = toVec(cb.m_hitPointWorld);
        hit->normal = toVec(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * length;
        hit->collider = slot >= 0 ? m.colliderId(uint32_t(slot)) : ColliderId{};
        hit->body = slot >= 0 ? m.bodyId(m.colliders[slot]->body) : BodyId{};
        hit->user = slot >= 0 ? m.colliders[slot]->user : nullptr;
    }
    return true;
}

}  // namespace zav
