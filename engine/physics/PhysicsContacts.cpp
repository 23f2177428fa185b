// Contacts: how two surfaces mix, and the trigger and collision reports after each step.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zav {

// --- materials: one process-wide contact callback, reading each world's own tables --------------

namespace {

int colliderSlotOf(const btCollisionObjectWrapper* w) {
    // The innermost shape with an index is the collider's (a compound child, or a
    // mesh whose triangle is the leaf).
    for (; w; w = w->m_parent)
        if (w->getCollisionShape()->getUserIndex() >= 0) return w->getCollisionShape()->getUserIndex();
    return -1;
}

}  // namespace

bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    auto* impl = static_cast<const PhysicsWorld::Impl*>(w0->getCollisionObject()->getUserPointer());
    if (!impl) return false;
    int s0 = colliderSlotOf(w0), s1 = colliderSlotOf(w1);
    static const SurfaceMaterial kDefault;
    const SurfaceMaterial& m0 = s0 >= 0 ? impl->materialOf(uint32_t(s0)) : kDefault;
    const SurfaceMaterial& m1 = s1 >= 0 ? impl->materialOf(uint32_t(s1)) : kDefault;

    btVector3 slip = velocityAt(w0->getCollisionObject(), cp.getPositionWorldOnA()) -
                     velocityAt(w1->getCollisionObject(), cp.getPositionWorldOnB());
    slip -= cp.m_normalWorldOnB * slip.dot(cp.m_normalWorldOnB);
    bool sticking = slip.length2() < PhysicsWorld::kStickSpeed * PhysicsWorld::kStickSpeed;
    cp.m_combinedFriction = sticking ? 0.5f * (m0.staticFriction + m1.staticFriction)
                                     : 0.5f * (m0.dynamicFriction + m1.dynamicFriction);
    cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
    return true;
}

// --- reports -------------------------------------------------------------------------------------

void PhysicsWorld::Impl::endPairs(uint32_t slot) {
    auto out = pairs.begin();
    for (auto& p : pairs) {
        if (p.a == slot || p.b == slot)
            emit(p.trigger ? ContactEventType::TriggerLeave : ContactEventType::CollisionExit, p, {});
        else
            *out++ = p;
    }
    pairs.erase(out, pairs.end());
}

int PhysicsWorld::Impl::colliderAt(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex2() < 0) return o->getUserIndex();  // a collider's own object
    const btCompoundShape& compound = *bodies[o->getUserIndex2()]->compound;
    if (childIndex < 0 || childIndex >= compound.getNumChildShapes()) return -1;
    return compound.getChildShape(childIndex)->getUserIndex();
}

void PhysicsWorld::Impl::report() {
    current.clear();
    for (auto& b : bodies) b->manifolds.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Each body's own manifolds, for moving its centre of mass before the next step.
        for (const btCollisionObject* o : {o0, o1})
            if (int slot = o->getUserIndex2(); slot >= 0) bodies[slot]->manifolds.push_back(m);
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        const btManifoldPoint* pick = nullptr;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // A volume is entered on true overlap; solid contacts count within the contact band.
            if (trigger && p.getDistance() >= 0) continue;
            if (!pick || p.getDistance() < pick->getDistance()) pick = &p;
        }
        if (pick) {
            int a = colliderAt(o0, pick->m_index0), b = colliderAt(o1, pick->m_index1);
            if (a >= 0 && b >= 0 && a != b &&
                (trigger || isDynamicBody(colliders[a]->body) || isDynamicBody(colliders[b]->body))) {
                PairRec p;
                p.trigger = trigger;
                p.order = uint32_t(i);
                p.point = toVec(pick->getPositionWorldOnB());
                p.normal = toVec(pick->m_normalWorldOnB);  // from body1 towards body0
                if (a < b) {
                    p.a = uint32_t(a);
                    p.b = uint32_t(b);
                } else {
                    p.a = uint32_t(b);
                    p.b = uint32_t(a);
                    p.point = toVec(pick->getPositionWorldOnA());
                    p.normal = -p.normal;
                }
                p.key = (uint64_t(p.a) << 32) | p.b;
                current.push_back(p);
            }
        }
        // Trigger contacts are kept for one step only, so that a leave shows at once; a pair
        // of which nothing was simulated (a body asleep in a still volume) keeps its contacts.
        if (trigger && (o0->isActive() || o1->isActive())) m->clearManifold();
    }
    std::sort(current.begin(), current.end(),
              [](const PairRec& x, const PairRec& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
    current.erase(std::unique(current.begin(), current.end(), [](const PairRec& x, const PairRec& y) { return x.key == y.key; }),
                  current.end());

    auto velocityOf = [&](uint32_t slot) {
        int b = colliders[slot]->body;
        return b >= 0 ? bodies[b]->stepStartVelocity : Vec3{};
    };
    size_t i = 0, j = 0;
    while (i < current.size() || j < pairs.size()) {
        if (j == pairs.size() || (i < current.size() && current[i].key < pairs[j].key)) {
            const PairRec& p = current[i++];
            emit(p.trigger ? ContactEventType::TriggerEnter : ContactEventType::CollisionEnter, p,
                 p.trigger ? Vec3{} : velocityOf(p.a) - velocityOf(p.b));
        } else if (i == current.size() || pairs[j].key < current[i].key) {
            const PairRec& p = pairs[j++];
            emit(p.trigger ? ContactEventType::TriggerLeave : ContactEventType::CollisionExit, p, {});
        } else {
            ++i;
            ++j;
        }
    }
    pairs.swap(current);
    manifoldsStale = false;
}

}  // namespace zav
