// Ray and sphere casts.
//
// Boxes, spheres and capsules are met in closed form: the solver's own ray test
// against convex shapes is iterative and misses large boxes now and then (a short
// ray just above a long slab slips through). A sphere swept against one of them
// is a ray against the shape grown by the sphere's radius. Meshes and height
// fields take the solver's path, which is exact for triangles.
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

namespace zav {

namespace {

constexpr float kNoHit = std::numeric_limits<float>::infinity();

bool accepts(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    if ((uint32_t(proxy->m_collisionFilterGroup) & mask) == 0) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || o->hasContactResponse();
}

// --- closed forms, in the shape's own frame; `d` is a unit vector, hits lie in [0, length] ---

// A sphere of radius r about the origin. From inside it: no hit.
bool raySphere(const btVector3& o, const btVector3& d, float length, float r, float& t) {
    float b = o.dot(d), c = o.length2() - r * r;
    if (c <= 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0 || hit > length) return false;
    t = hit;
    return true;
}

// The points within r of the segment from -halfLength to +halfLength along axis `a`.
// The caller has made sure the origin is outside.
bool rayCapsule(const btVector3& o, const btVector3& d, float length, int a, float halfLength, float r, float& t) {
    float best = kNoHit, hit;
    // The side: a cylinder about the axis, between the two ends.
    btVector3 oPerp = o, dPerp = d;
    oPerp[a] = 0;
    dPerp[a] = 0;
    float A = dPerp.length2(), B = oPerp.dot(dPerp), C = oPerp.length2() - r * r;
    if (A > 1e-12f && C > 0) {
        float disc = B * B - A * C;
        if (disc >= 0) {
            hit = (-B - std::sqrt(disc)) / A;
            float along = o[a] + d[a] * hit;
            if (hit >= 0 && hit <= length && std::fabs(along) <= halfLength) best = hit;
        }
    }
    // The two ends.
    for (float end : {-halfLength, halfLength}) {
        btVector3 e(0, 0, 0);
        e[a] = end;
        if (raySphere(o - e, d, length, r, hit) && hit < best) best = hit;
    }
    if (best == kNoHit) return false;
    t = best;
    return true;
}

// A box of half extents h grown by r (r = 0: the box itself). From inside it: no hit.
bool rayRoundedBox(const btVector3& o, const btVector3& d, float length, const btVector3& h, float r, float& t,
                   btVector3& normal) {
    btVector3 nearest = o;
    nearest.setMax(-h);
    nearest.setMin(h);
    if ((o - nearest).length2() <= r * r) return false;
    if (r <= 0) {
        btScalar param = 1;
        btVector3 n;
        if (!btRayAabb(o, o + d * length, -h, h, param, n)) return false;
        t = param * length;
        normal = -n;  // the slab test names the face by its inward normal
        return true;
    }
    // The grown box is the union of the box grown along each axis alone and the
    // twelve capsules about its edges (their ends are the rounded corners).
    float best = kNoHit, hit;
    for (int axis = 0; axis < 3; ++axis) {
        btVector3 grown = h;
        grown[axis] += r;
        btScalar param = 1;
        btVector3 n;
        if (btRayAabb(o, o + d * length, -grown, grown, param, n) &&
            param * length < best)
            best = param * length;
    }
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float su : {-1.0f, 1.0f})
            for (float sv : {-1.0f, 1.0f}) {
                btVector3 c(0, 0, 0);
                c[u] = su * h[u];
                c[v] = sv * h[v];
                if (rayCapsule(o - c, d, length, axis, h[axis], r, hit) && hit < best) best = hit;
            }
    }
    if (best == kNoHit) return false;
    t = best;
    btVector3 p = o + d * best, q = p;
    q.setMax(-h);
    q.setMin(h);
    normal = (p - q).normalized();
    return true;
}

// The closest point to p on the segment from -halfLength to +halfLength along axis a.
btVector3 onSegment(const btVector3& p, int a, float halfLength) {
    btVector3 q(0, 0, 0);
    q[a] = std::clamp(float(p[a]), -halfLength, halfLength);
    return q;
}

bool isPrimitive(const Shape& s) {
    return std::holds_alternative<BoxShape>(s) || std::holds_alternative<SphereShape>(s) ||
           std::holds_alternative<CapsuleShape>(s);
}

// Only the query's layer mask decides, not the collider's own mask.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
};

}  // namespace

bool PhysicsWorld::Impl::castAgainst(const Probe& probe, const ColliderRec& c, const btTransform& at,
                                     CastHit& best) const {
    // Into the shape's frame.
    btTransform inverse = at.inverse();
    btVector3 o = inverse * probe.origin;
    btVector3 d = inverse.getBasis() * probe.direction;
    float t = 0;
    btVector3 normal, point;
    if (auto* box = std::get_if<BoxShape>(&c.shape)) {
        btVector3 h = bt(Vec3{std::fabs(box->size.x), std::fabs(box->size.y), std::fabs(box->size.z)} * 0.5f);
        h.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
        if (!rayRoundedBox(o, d, probe.length, h, probe.radius, t, normal) || t >= best.distance) return false;
        point = o + d * t - normal * probe.radius;
    } else if (auto* sphere = std::get_if<SphereShape>(&c.shape)) {
        float r = std::max(1e-4f, std::fabs(sphere->radius));
        if (!raySphere(o, d, probe.length, r + probe.radius, t) || t >= best.distance) return false;
        normal = (o + d * t).normalized();
        point = normal * r;
    } else if (auto* cap = std::get_if<CapsuleShape>(&c.shape)) {
        float r = std::max(1e-4f, std::fabs(cap->radius));
        float half = 0.5f * std::max(0.0f, std::fabs(cap->height) - 2 * r);
        int a = cap->axis == 0 || cap->axis == 2 ? cap->axis : 1;
        btVector3 q = onSegment(o, a, half);
        if ((o - q).length2() <= (r + probe.radius) * (r + probe.radius)) return false;  // from inside
        if (!rayCapsule(o, d, probe.length, a, half, r + probe.radius, t) || t >= best.distance) return false;
        btVector3 p = o + d * t;
        q = onSegment(p, a, half);
        normal = (p - q).normalized();
        point = q + normal * r;
    } else {
        return false;
    }
    best.distance = t;
    best.point = at * point;
    best.normal = at.getBasis() * normal;
    best.slot = int(c.slot);
    return true;
}

// The solver's own path, for meshes and height fields.
bool PhysicsWorld::Impl::castAgainstSolid(const Probe& probe, const ColliderRec& c, CastHit& best) const {
    btCollisionObject* o = c.object.get();
    btVector3 to = probe.origin + probe.direction * probe.length;
    btTransform fromT(btQuaternion::getIdentity(), probe.origin), toT(btQuaternion::getIdentity(), to);
    float fraction;
    btVector3 point, normal;
    if (probe.radius <= 0) {
        RayCallback cb(probe.origin, to);
        btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), cb);
        if (!cb.hasHit()) return false;
        fraction = cb.m_closestHitFraction;
        point = cb.m_hitPointWorld;
        normal = cb.m_hitNormalWorld;
    } else {
        btSphereShape sphere(probe.radius);
        btCollisionWorld::ClosestConvexResultCallback cb(probe.origin, to);
        btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), cb,
                                            0);
        if (!cb.hasHit()) return false;
        fraction = cb.m_closestHitFraction;
        point = cb.m_hitPointWorld;
        normal = cb.m_hitNormalWorld;
    }
    float t = fraction * probe.length;
    if (t >= best.distance) return false;
    best.distance = t;
    best.point = point;
    best.normal = normal.normalized();
    best.slot = int(c.slot);
    return true;
}

bool PhysicsWorld::Impl::cast(const Probe& probe, CastHit& best) const {
    // Every object whose bounds the probe passes, each met exactly.
    struct Candidates : btBroadphaseRayCallback {
        const Impl& m;
        const Probe& probe;
        CastHit& best;
        Candidates(const Impl& impl, const Probe& p, CastHit& b) : m(impl), probe(p), best(b) {
            // Distances along the unit direction, up to the probe's length.
            const btVector3& dir = p.direction;
            for (int i = 0; i < 3; ++i) {
                m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0;
            }
            m_lambda_max = p.length;
        }
        bool process(const btBroadphaseProxy* proxy) override {
            if (!accepts(proxy, probe.mask, probe.triggers)) return true;
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex2() >= 0) {
                // A body: its solid colliders, as children of its compound.
                const BodyRec& b = *m.bodies[o->getUserIndex2()];
                for (uint32_t s : b.colliders) {
                    const ColliderRec& c = *m.colliders[s];
                    if (c.childIndex < 0) continue;
                    m.castAgainst(probe, c, o->getWorldTransform() * b.compound->getChildTransform(c.childIndex), best);
                }
                return true;
            }
            int slot = o->getUserIndex();
            if (slot < 0) return true;
            const ColliderRec& c = *m.colliders[slot];
            if (isPrimitive(c.shape))
                m.castAgainst(probe, c, o->getWorldTransform(), best);
            else
                m.castAgainstSolid(probe, c, best);
            return true;
        }
    };
    btVector3 to = probe.origin + probe.direction * probe.length;
    Candidates cb(*this, probe, best);
    btVector3 pad(probe.radius, probe.radius, probe.radius);
    broadphase->rayTest(probe.origin, to, cb, -pad, pad);
    return best.slot >= 0;
}

namespace {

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

bool PhysicsWorld::Impl::query(Vec3 origin, float radius, Vec3 direction, float maxDistance, QueryHit* hit,
                               uint32_t layerMask, bool hitTriggers) const {
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !finite(origin) || !(maxDistance > 0) || !(radius >= 0)) return false;
    btVector3 lo, hi;
    broadphase->getBroadphaseAabb(lo, hi);
    btVector3 pad(radius + 1, radius + 1, radius + 1);
    lo -= pad;
    hi += pad;
    Probe probe;
    probe.origin = bt(origin);
    probe.direction = bt(dir);
    probe.length = maxDistance;
    probe.radius = radius;
    probe.mask = layerMask;
    probe.triggers = hitTriggers;
    if (!clipToBounds(lo, hi, probe.origin, probe.direction, probe.length)) return false;
    CastHit best;
    if (!cast(probe, best)) return false;
    if (hit) {
        const ColliderRec& c = *colliders[best.slot];
        hit->point = toVec(best.point);
        hit->normal = toVec(best.normal);
        hit->distance = best.distance;
        hit->collider = colliderId(uint32_t(best.slot));
        hit->body = bodyId(c.body);
        hit->user = c.user;
    }
    return true;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, QueryHit* hit, uint32_t layerMask,
                           bool hitTriggers) const {
    return impl_->query(origin, 0, direction, maxDistance, hit, layerMask, hitTriggers);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, QueryHit* hit,
                              uint32_t layerMask, bool hitTriggers) const {
    if (!(radius > 0)) return false;
    return impl_->query(origin, radius, direction, maxDistance, hit, layerMask, hitTriggers);
}

}  // namespace zav
