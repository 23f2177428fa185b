/*
 * Mirrors one world's physics components into a backend that knows them by small ids. Each
 * component carries a link_ record with its backend id and the values last sent, so changes are
 * found by comparing the component with that record. Enabling only queues a component and sets
 * dirty_; settle() then makes bodies first, because colliders and joints need their ids.
 * stepAndReport() runs the cycle: settle, push changes, settle again, step, write poses back,
 * deliver reports. The write-back also notes each pose it stores, which is how the next step tells
 * a move by code from one by the simulation.
 */
#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/Collision.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RigidBody.h"

namespace zav {

const char PhysicsScene::kServiceKey = 0;

namespace {

// Counts the ancestors: a root gives 0, its grandchild 2. rebuild() sorts the bodies by this
// number.
int depthOf(const SceneObject& o) {
    int d = 0;
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) ++d;
    return d;
}

uint8_t frozenOf(const RigidBody& rb) {
    // With only freezePositionY and freezeRotationX on, the result is 2 | 8 = 10.
    return uint8_t((rb.freezePositionX ? freeze::PositionX : 0) | (rb.freezePositionY ? freeze::PositionY : 0) |
                   (rb.freezePositionZ ? freeze::PositionZ : 0) | (rb.freezeRotationX ? freeze::RotationX : 0) |
                   (rb.freezeRotationY ? freeze::RotationY : 0) | (rb.freezeRotationZ ? freeze::RotationZ : 0));
}

// Where `child` sits in `ancestor`'s frame, from the local placements in
// between (exact as long as they do not change, so no drift is mistaken for a move).
Pose poseIn(const SceneObject& child, const SceneObject& ancestor) {
    Pose p;
    for (const Transform* t = &child.transform(); t && t != &ancestor.transform(); t = t->parent()) {
        // Each pass carries the point from one frame into its parent's. It starts at the child's
        // own origin, so the first pass yields just the child's local position.
        p.position = t->localRotation() * scale(t->localScale(), p.position) + t->localPosition();
        p.rotation = t->localRotation() * p.rotation;
    }
    // The backend's pose has no scale, so the ancestor's world scale goes into the offset: (1, 0,
    // 0) under an ancestor scaled by 2 becomes (2, 0, 0).
    p.position = scale(ancestor.transform().lossyScale(), p.position);
    return p;
}

// Bit for bit: a key holding NaN still matches itself, so it is not rebuilt every step.
bool sameKey(const std::array<float, 10>& a, const std::array<float, 10>& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

bool samePose(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

// Whether any local placement between the object and the root changed since the
// last call (or the hierarchy did), noting the new change counts.
template <class Chain>
bool placementChanged(SceneObject& o, Chain& chain, int& length, bool watch) {
    bool changed = false;
    int i = 0;
    // There is no early exit at the first difference: the later entries must take their new counts
    // too, or the next call would report the same change again.
    for (Transform* t = &o.transform(); t; t = t->parent(), ++i) {
        if (watch) t->watch();
        if (i >= int(chain.size())) return true;  // too deep to remember: always look again
        auto& p = chain[size_t(i)];
        const uint64_t n = t->changeCount();
        if (p.transform != t || p.changes != n) {
            p = {t, n};
            changed = true;
        }
    }
    if (i != length) changed = true;
    length = i;
    return changed;
}

}  // namespace

PhysicsScene& PhysicsScene::of(World& world) {
    if (auto* s = world.service<PhysicsScene>()) return *s;
    auto& s = world.addService(std::make_unique<PhysicsScene>(world));
    world.setPhysics(&s);
    return s;
}

PhysicsScene::PhysicsScene(World& world) : world_(world) {
    bodies_.reserve(64);
    bodyColliders_.reserve(64);
    colliders_.reserve(256);
    delivery_.reserve(256);
}

PhysicsScene::~PhysicsScene() {
    // Cleared only if it still points here, so hooks installed since then stay in place.
    if (world_.physics() == this) world_.setPhysics(nullptr);
}

// --- making and dropping -------------------------------------------------------------------

void PhysicsScene::enable(RigidBody& rb) {
    // No backend body exists yet; rebuild() makes it at the next settle() from the fields as they
    // stand then.
    rb.link_.scene = this;
    bodies_.push_back(&rb);
    dirty_ = true;
}

void PhysicsScene::disable(RigidBody& rb) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    // Without an id it was never made in the backend, so no collider or joint there depends on it.
    if (!rb.link_.id) return;
    // Its colliders find another home at the next step; its joints go with it.
    for (Collider* c : colliders_)
        if (c->link_.body.get() == &rb) dropCollider(*c);
    // This also removes the joints attached to the body. The loop below clears their dead ids, so
    // that rebuild() can make them again once both bodies exist.
    backend_.destroyBody(rb.link_.id);
    for (Joint* j : joints_)
        if (j->link_.id && !backend_.alive(j->link_.id)) j->link_.id = {};
    rb.link_.id = {};
    dirty_ = true;
}

void PhysicsScene::enable(Collider& c) {
    c.link_.scene = this;
    colliders_.push_back(&c);
    dirty_ = true;
}

void PhysicsScene::disable(Collider& c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    bodyColliders_.erase(std::remove(bodyColliders_.begin(), bodyColliders_.end(), &c), bodyColliders_.end());
    // The bySlot_ entry is left alone, so a report still waiting under the old id finds the
    // component while it lives and the slot has not been reused.
    dropCollider(c);
}

void PhysicsScene::enable(Joint& j) {
    j.link_.scene = this;
    joints_.push_back(&j);
    dirty_ = true;
}

void PhysicsScene::disable(Joint& j) {
    joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
    if (j.link_.id) backend_.destroyJoint(j.link_.id);
    j.link_.id = {};
}

void PhysicsScene::forget(PhysicMaterial& m) {
    auto it = std::find(materials_.begin(), materials_.end(), &m);
    // A material that was never registered here has nothing to destroy.
    if (it == materials_.end()) return;
    materials_.erase(it);
    backend_.destroyMaterial(m.link_.id);
    m.link_.id = {};
}

MaterialId PhysicsScene::materialId(const PhysicMaterial* cm) {
    // An empty id has index 0, the default material.
    if (!cm) return {};
    // The const is dropped only to write link_, the scene's bookkeeping inside the material.
    auto* m = const_cast<PhysicMaterial*>(cm);
    if (m->link_.scene != this) {
        m->link_.scene = this;
        m->link_.pushed = {m->dynamicFriction, m->staticFriction, m->bounciness};
        m->link_.id = backend_.createMaterial(m->link_.pushed);
        materials_.push_back(m);
    }
    return m->link_.id;
}

void PhysicsScene::rebuild() {
    // Bodies come first because the search for a home below accepts only those with a backend id.
    for (RigidBody* rb : bodies_)
        if (!rb->link_.id) makeBody(*rb);
    // writeBack() relies on this order. The stable sort leaves bodies of equal depth in the order
    // they already had.
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const RigidBody* a, const RigidBody* b) { return a->link_.depth < b->link_.depth; });
    for (Collider* c : colliders_) {
        RigidBody* home = nullptr;
        // The nearest body wins: the search starts at the collider's own object and climbs to the
        // root. A disabled body has no id and is passed over, so the collider may land on one
        // further up or, finding none, stand alone in the world.
        for (Transform* t = &c->transform(); t && !home; t = t->parent()) {
            for (auto& comp : t->object().components()) {
                auto* rb = dynamic_cast<RigidBody*>(comp.get());
                if (rb && rb->link_.id) {
                    home = rb;
                    break;
                }
            }
        }
        if (!c->link_.id || c->link_.body.get() != home) {
            // A failed shape is not tried again on the same body, which would log the same error
            // at every rebuild. pushCollider() lifts the mark when the shape's key changes.
            if (c->link_.failed && c->link_.body.get() == home) continue;
            dropCollider(*c);
            c->link_.body = Ref<RigidBody>(home);
            placeCollider(*c);
        }
    }
    bodyColliders_.clear();
    for (Collider* c : colliders_)
        if (c->link_.body) bodyColliders_.push_back(c);
    // A joint that cannot be made yet keeps an empty id and is tried again at the next rebuild.
    for (Joint* j : joints_)
        if (!j->link_.id) makeJoint(*j);
    dirty_ = false;  // the colliders dropped above were placed again
}

void PhysicsScene::makeBody(RigidBody& rb) {
    SceneObject& o = rb.object();
    BodyDesc d;
    d.pose = {o.transform().position(), o.transform().rotation()};
    d.mass = rb.mass;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.maxAngularVelocity = rb.maxAngularVelocity;
    d.gravityOn = rb.gravityOn;
    d.kinematic = rb.kinematic;
    d.frozen = frozenOf(rb);
    d.layer = o.layer();
    d.user = &rb;
    auto& l = rb.link_;
    l.id = backend_.createBody(d);
    // pushBody() compares against these copies, so a body just made causes no further calls until
    // a field changes.
    l.mass = rb.mass;
    l.drag = rb.drag;
    l.angularDrag = rb.angularDrag;
    l.maxAngular = rb.maxAngularVelocity;
    l.gravity = rb.gravityOn;
    l.kinematic = rb.kinematic;
    l.frozen = d.frozen;
    l.layer = o.layer();
    l.autoCom = rb.automaticCenterOfMass;
    l.com = rb.centerOfMass;
    if (!rb.automaticCenterOfMass) backend_.setCenterOfMass(l.id, rb.centerOfMass);
    // Noting the starting pose keeps teleportIfMoved() from taking the first placement for a move.
    l.writtenPosition = d.pose.position;
    l.writtenRotation = d.pose.rotation;
    l.depth = depthOf(o);
}

void PhysicsScene::placeCollider(Collider& c) {
    auto& l = c.link_;
    SceneObject& o = c.object();
    RigidBody* body = l.body.get();
    // Called for its side effect: it records the change counts, so that only later moves count.
    // Only colliders without a body are watched, since they are the ones skipped by the world's
    // watched count.
    placementChanged(o, l.chain, l.chainLength, !body);
    Vec3 scale = l.scale = o.transform().lossyScale();
    ColliderDesc d;
    d.pose = body ? poseIn(o, body->object()) : Pose{o.transform().position(), o.transform().rotation()};
    d.trigger = c.isTrigger();
    d.layer = o.layer();
    d.material = materialId(c.material().get());
    d.user = &c;
    // Recorded before the attempt, so that after a failure pushCollider() can tell from the key
    // whether a new try is worthwhile.
    l.key = c.key(scale);
    l.pose = d.pose;
    l.trigger = c.isTrigger();
    l.layer = o.layer();
    l.material = c.material().get();
    l.rebuild = false;
    l.changed = false;
    try {
        // createCollider() throws for a shape it cannot build, such as a mesh on a body. The
        // collider then stays listed without an id and marked failed, and the others are still
        // placed.
        d.shape = c.makeShape(scale);
        l.id = backend_.createCollider(body ? body->link_.id : BodyId{}, d);
        l.failed = false;
    } catch (const std::exception& e) {
        l.id = {};
        l.failed = true;
        world_.logError(&o, c.typeName(), e.what());
        return;
    }
    // The slot is the id's index, so index 5 needs at least six entries. A reused index overwrites
    // its former holder.
    if (bySlot_.size() <= l.id.index) bySlot_.resize(l.id.index + 1);
    bySlot_[l.id.index] = {l.id, Ref<Collider>(&c)};
}

// Asks for a rebuild, which places the collider again if it is still listed. The failed mark is
// cleared here, so a caller that wants it must set it afterwards.
void PhysicsScene::dropCollider(Collider& c) {
    if (c.link_.id) backend_.destroyCollider(c.link_.id);
    c.link_.id = {};
    c.link_.failed = false;
    dirty_ = true;
}

void PhysicsScene::makeJoint(Joint& j) {
    RigidBody* own = nullptr;
    for (auto& comp : j.object().components())
        if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->link_.id) own = rb;
    RigidBody* other = j.connectedBody.get();
    // Covers a connected body that is unset, not in the backend, or the joint's own.
    if (!own || !other || !other->link_.id || own == other) return;
    j.link_.id = j.make(backend_, own->link_.id, other->link_.id);
}

Collider* PhysicsScene::collider(ColliderId id) const {
    // The generation is compared along with the index, so an old id whose slot was reused finds
    // nothing.
    if (id.index >= bySlot_.size() || !(bySlot_[id.index].first == id)) return nullptr;
    return bySlot_[id.index].second.get();
}

// --- keeping the backend in step ------------------------------------------------------------

void PhysicsScene::pushMaterials() {
    for (PhysicMaterial* m : materials_) {
        SurfaceMaterial now{m->dynamicFriction, m->staticFriction, m->bounciness};
        SurfaceMaterial& was = m->link_.pushed;
        if (now.dynamicFriction != was.dynamicFriction || now.staticFriction != was.staticFriction ||
            now.bounciness != was.bounciness) {
            // This writes through to link_.pushed, the record for the next comparison.
            was = now;
            backend_.setMaterial(m->link_.id, now);
        }
    }
}

void PhysicsScene::pushBody(RigidBody& rb) {
    auto& l = rb.link_;
    BodyId id = l.id;
    if (!id) return;
    // Each line updates the record and sends the value in one expression. Only differences are
    // sent, because these setters wake a sleeping body and repeating them every step would keep it
    // awake.
    if (rb.mass != l.mass) backend_.setMass(id, l.mass = rb.mass);
    if (rb.drag != l.drag) backend_.setDrag(id, l.drag = rb.drag);
    if (rb.angularDrag != l.angularDrag) backend_.setAngularDrag(id, l.angularDrag = rb.angularDrag);
    if (rb.maxAngularVelocity != l.maxAngular) backend_.setMaxAngularVelocity(id, l.maxAngular = rb.maxAngularVelocity);
    if (rb.gravityOn != l.gravity) backend_.setGravityOn(id, l.gravity = rb.gravityOn);
    if (rb.kinematic != l.kinematic) backend_.setKinematic(id, l.kinematic = rb.kinematic);
    if (uint8_t f = frozenOf(rb); f != l.frozen) backend_.setFrozen(id, l.frozen = f);
    if (rb.object().layer() != l.layer) backend_.setLayer(id, l.layer = rb.object().layer());
    // While the centre is automatic, edits to centerOfMass are ignored; the value is read once
    // automatic is turned off.
    if (rb.automaticCenterOfMass != l.autoCom || (!rb.automaticCenterOfMass && !(rb.centerOfMass == l.com))) {
        l.autoCom = rb.automaticCenterOfMass;
        l.com = rb.centerOfMass;
        if (l.autoCom)
            backend_.resetCenterOfMass(id);
        else
            backend_.setCenterOfMass(id, l.com);
    }
    teleportIfMoved(rb);
}

void PhysicsScene::teleportIfMoved(RigidBody& rb) {
    auto& l = rb.link_;
    if (!l.id) return;
    const Transform& t = rb.transform();
    Vec3 p = t.position();
    Quat r = t.rotation();
    // The comparison is with the pose last written or sent, so what writeBack() stored does not
    // look like a move by code. A sleeping or kinematic body carried along by its parent's
    // transform does, and is teleported with it.
    if (!(p == l.writtenPosition) || !(r == l.writtenRotation)) {
        backend_.setPose(l.id, {p, r});
        l.writtenPosition = p;
        l.writtenRotation = r;
    }
}

bool PhysicsScene::unchanged(const Collider& c, bool staticPlacementsStill) {
    const auto& l = c.link_;
    // A collider without an id has failed or awaits placing, and pushCollider() has to decide
    // which.
    if (!l.id || l.rebuild || l.changed) return false;
    const SceneObject& o = c.object();
    if (o.layer() != l.layer) return false;
    // A static collider's transforms are watched: while no watched transform changed, it has not moved.
    if (staticPlacementsStill && !l.body) return true;
    // The same walk as placementChanged(), but recording nothing, so that pushCollider() still
    // sees the difference afterwards.
    int i = 0;
    for (const Transform* t = &o.transform(); t; t = t->parent(), ++i) {
        if (i >= int(l.chain.size())) return false;
        const auto& p = l.chain[size_t(i)];
        if (p.transform != t || p.changes != t->changeCount()) return false;
    }
    return i == l.chainLength;
}

void PhysicsScene::pushCollider(Collider& c) {
    auto& l = c.link_;
    l.changed = false;
    SceneObject& o = c.object();
    const bool moved = placementChanged(o, l.chain, l.chainLength, !l.body);
    // The scale depends on the whole chain of parents, so it is worked out again only when the
    // chain changed.
    if (moved) l.scale = o.transform().lossyScale();
    const Vec3 scale = l.scale;
    Collider::Key key = c.key(scale);
    if (l.failed) {
        // The key is the one that failed, so a new try would only fail and log again.
        if (sameKey(key, l.key) && !l.rebuild) return;
        l.body = {};
        dirty_ = true;  // try again as new
        l.failed = false;
        return;
    }
    // Waiting for a rebuild, which reads the current fields anyway.
    if (!l.id) return;
    if (!sameKey(key, l.key) || l.rebuild) {
        // Stored before the attempt, so if the shape fails, the check above holds the collider
        // back until its key differs from the failing one.
        l.key = key;
        l.rebuild = false;
        try {
            backend_.setShape(l.id, c.makeShape(scale));
        } catch (const std::exception& e) {
            world_.logError(&o, c.typeName(), e.what());
            dropCollider(c);
            // Set after dropCollider(), which clears it. The rebuild that follows then leaves the
            // collider alone while its home is the same.
            l.failed = true;
            return;
        }
    }
    if (c.isTrigger() != l.trigger) backend_.setTrigger(l.id, l.trigger = c.isTrigger());
    if (o.layer() != l.layer) backend_.setColliderLayer(l.id, l.layer = o.layer());
    if (c.material().get() != l.material) {
        l.material = c.material().get();
        backend_.setColliderMaterial(l.id, materialId(l.material));
    }
    if (!moved) return;
    RigidBody* body = l.body.get();
    // On the body's own object the relative pose is the identity, so no walk is needed.
    Pose pose = body ? (&body->object() == &o ? Pose{} : poseIn(o, body->object()))
                     : Pose{o.transform().position(), o.transform().rotation()};
    // A moving body changes its colliders' chains at every step, yet their pose in the body's
    // frame stays the same, so usually nothing is sent.
    if (!samePose(pose, l.pose)) backend_.setColliderPose(l.id, l.pose = pose);
}

void PhysicsScene::writeBack() {
    for (RigidBody* rb : bodies_) {
        auto& l = rb->link_;
        // A kinematic body follows its transform rather than leading it, and a sleeping one has
        // not moved.
        if (!l.id || rb->kinematic || backend_.sleeping(l.id)) continue;
        Pose p = backend_.pose(l.id);
        Transform& t = rb->transform();
        // This sets a world pose. If a child were written before its parent, the parent's write
        // would carry it away again.
        t.setPositionAndRotation(p.position, p.rotation);
        // What the transform reads back, which under a scaled parent may differ in its last bits.
        l.writtenPosition = t.position();
        l.writtenRotation = t.rotation();
    }
}

void PhysicsScene::stepAndReport(float fixedDelta) {
    settle();
    pushMaterials();
    for (RigidBody* rb : bodies_) pushBody(*rb);
    // Most colliders never change (the city's static ones). While no field of any collider
    // was written, no layer set and no watched transform moved, only those on bodies can have
    // moved; else each is passed over on a few compares.
    const uint64_t watched = world_.watchedChanges();
    const bool staticPlacementsStill = watched == watchedChangesSeen_;
    const bool othersStill =
        staticPlacementsStill && fieldChanges_ == fieldChangesSeen_ && world_.layerChanges() == layerChangesSeen_;
    // The counts are stored before the reports go out, so a change made by a handler at the end of
    // this step is noticed in the next.
    watchedChangesSeen_ = watched;
    fieldChangesSeen_ = fieldChanges_;
    layerChangesSeen_ = world_.layerChanges();
    // pushCollider() edits neither list; it only sets dirty_, and the settle() after the loop acts
    // on that.
    const std::vector<Collider*>& walk = othersStill ? bodyColliders_ : colliders_;
    for (Collider* c : walk)
        if (!unchanged(*c, staticPlacementsStill)) pushCollider(*c);
    settle();  // colliders whose shape failed before are tried again
    backend_.step(fixedDelta);
    // Poses are written before delivery, so handlers find the transforms where the step left the
    // bodies.
    writeBack();
    deliver();
}

// --- reports -------------------------------------------------------------------------------

void PhysicsScene::deliver() {
    // Handlers may destroy bodies or colliders, which appends new reports to the backend. Working
    // on a copy, with the backend's list already emptied, keeps the loop steady and saves those
    // reports for the next delivery.
    delivery_.assign(backend_.events().begin(), backend_.events().end());
    backend_.clearEvents();
    for (const ContactEvent& e : delivery_) {
        if (e.type == ContactEventType::CollisionExit) continue;  // nothing listens to it
        Ref<Collider> a(collider(e.a)), b(collider(e.b));
        if (!a || !b) continue;
        auto tell = [&](const Ref<Collider>& self, const Ref<Collider>& other, Vec3 relativeVelocity, Vec3 normal) {
            // The second target stays null when the body sits on the collider's own object, so its
            // components do not hear the report twice.
            SceneObject* targets[2] = {&self->object(), nullptr};
            if (RigidBody* rb = self->owningBody(); rb && &rb->object() != targets[0]) targets[1] = &rb->object();
            for (SceneObject* o : targets) {
                if (!o) continue;
                // An index with the size read anew each time copes with a handler that adds
                // components to the object.
                for (size_t i = 0; i < o->components().size(); ++i) {
                    Component* comp = o->components()[i].get();
                    // Checked again for each component, because an earlier handler may have
                    // destroyed either collider or disabled this component.
                    if (!self || !other || !comp->isActiveAndEnabled()) continue;
                    switch (e.type) {
                        case ContactEventType::TriggerEnter:
                            world_.guarded(o, comp->typeName(), [&] { comp->onTriggerEnter(*other); });
                            break;
                        case ContactEventType::TriggerLeave:
                            world_.guarded(o, comp->typeName(), [&] { comp->onTriggerLeave(*other); });
                            break;
                        // Only CollisionEnter gets here, as exits were skipped above.
                        default: {
                            Collision hit;
                            hit.collider = other.get();
                            hit.rigidBody = other->owningBody();
                            hit.object = &other->object();
                            hit.relativeVelocity = relativeVelocity;
                            hit.point = e.point;
                            hit.normal = normal;
                            world_.guarded(o, comp->typeName(), [&] { comp->onCollision(hit); });
                        }
                    }
                }
            }
        };
        tell(a, b, e.relativeVelocity, e.normal);
        // Seen from the other side both vectors flip: a relative velocity of (3, 0, 0) for a is
        // (-3, 0, 0) for b.
        tell(b, a, -e.relativeVelocity, -e.normal);
    }
    delivery_.clear();
}

}  // namespace zav
