// Colliders: building their shapes, putting them into the world and out, and materials.
#include "engine/physics/PhysicsWorldImpl.h"

#include <stdexcept>
#include <string>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace zav {

namespace {

// The solver reads a mesh in place: after the mesh moved, point it at the new place.
void pointAtMeshData(ColliderRec& c) {
    // meshData is set just while the shape is a MeshShape, so the std::get below can't meet
    // another kind.
    if (!c.meshData) return;
    auto& mesh = std::get<MeshShape>(c.shape);
    btIndexedMesh& part = c.meshData->getIndexedMeshArray()[0];
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
}

}  // namespace

// Copies the description into the record and builds the Bullet shape from that copy. It throws on
// bad meshes and height fields after c has been partly changed, so callers pass a scratch record.
// c.body must be set beforehand, because meshes and height fields are refused on a body.
void PhysicsWorld::Impl::buildShape(ColliderRec& c, const Shape& shape) {
    c.shape = shape;
    c.meshData.reset();
    c.shapeOffset = shapeCenter(shape);
    if (auto* box = std::get_if<BoxShape>(&c.shape)) {
        // Bullet wants half sizes, and the sign of a size is ignored. The floor keeps a flat box
        // from having no thickness: (2, -4, 0) becomes (1, 2, 0.0001).
        btVector3 half = bt(Vec3{std::fabs(box->size.x), std::fabs(box->size.y), std::fabs(box->size.z)} * 0.5f);
        half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
        auto s = std::make_unique<btBoxShape>(half);
        // The margin lies inside the box; small boxes need a smaller one.
        s->setMargin(std::min(kDefaultBoxMargin, 0.2f * half[half.minAxis()]));
        c.btShape = std::move(s);
    } else if (auto* sphere = std::get_if<SphereShape>(&c.shape)) {
        c.btShape = std::make_unique<btSphereShape>(std::max(1e-4f, std::fabs(sphere->radius)));
    } else if (auto* cap = std::get_if<CapsuleShape>(&c.shape)) {
        float r = std::max(1e-4f, std::fabs(cap->radius));
        // The given height includes both round ends, while Bullet's is just the cylinder between
        // them. Radius 0.5 and height 2 leave 1; a height below 1 leaves 0, which makes a sphere.
        float cyl = std::max(0.0f, std::fabs(cap->height) - 2 * r);
        if (cap->axis == 0)
            c.btShape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (cap->axis == 2)
            c.btShape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else
            c.btShape = std::make_unique<btCapsuleShape>(r, cyl);
    } else if (auto* mesh = std::get_if<MeshShape>(&c.shape)) {
        if (c.body >= 0) throw std::invalid_argument("a mesh collider cannot be on a rigid body");
        if (mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0)
            throw std::invalid_argument("a mesh collider needs whole triangles");
        // The solver reads the buffers through raw pointers, so an index past the end has to be
        // caught here.
        for (uint32_t i : mesh->indices)
            if (i >= mesh->vertices.size())
                throw std::invalid_argument("mesh index " + std::to_string(i) + " is out of range (" +
                                            std::to_string(mesh->vertices.size()) + " vertices)");
        for (Vec3 v : mesh->vertices)
            if (!finite(v)) throw std::invalid_argument("a mesh vertex is not a finite number");
        // Describes the buffers in c.shape without copying them. They must therefore live as long
        // as the Bullet shape, and pointAtMeshData() has to be called when the record's mesh is
        // moved.
        btIndexedMesh part;
        part.m_numTriangles = int(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = int(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        c.meshData = std::make_unique<btTriangleIndexVertexArray>();
        c.meshData->addIndexedMesh(part, PHY_INTEGER);
        // Builds the triangle tree right away, so the vertices have to be complete and finite by
        // now; true asks for the compressed form of the tree.
        c.btShape = std::make_unique<btBvhTriangleMeshShape>(c.meshData.get(), true);
    } else if (auto* hf = std::get_if<HeightFieldShape>(&c.shape)) {
        if (c.body >= 0) throw std::invalid_argument("a height field cannot be on a rigid body");
        if (hf->samplesX < 2 || hf->samplesZ < 2)
            throw std::invalid_argument("a height field needs at least 2 x 2 samples");
        // Each factor is widened before multiplying, so large sample counts don't overflow int.
        if (hf->heights.size() != size_t(hf->samplesX) * size_t(hf->samplesZ))
            throw std::invalid_argument("a height field of " + std::to_string(hf->samplesX) + " x " +
                                        std::to_string(hf->samplesZ) + " samples has " +
                                        std::to_string(hf->heights.size()) + " heights");
        // Bullet centres the field vertically between these bounds, so they also decide the offset
        // below: heights from 0 to 10 move the shape up by 5.
        float lo = hf->heights[0], hi = hf->heights[0];
        for (float h : hf->heights) {
            if (!std::isfinite(h)) throw std::invalid_argument("a height is not a finite number");
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        // The shape keeps a pointer to the heights instead of a copy, so the vector in c.shape
        // must outlive it with its buffer unchanged.
        auto s = std::make_unique<btHeightfieldTerrainShape>(hf->samplesX, hf->samplesZ, hf->heights.data(), lo, hi, 1,
                                                             false);
        // Samples are one unit apart until scaled; heights are left as given. With 3 samples in x
        // at a spacing of 2, the field is 4 wide and its centre lies at x = 2.
        s->setLocalScaling(btVector3(hf->spacing.x, 1, hf->spacing.z));
        // The solver centres the grid on its bounds; our origin is sample (0, 0) at height 0.
        c.shapeOffset = {0.5f * float(hf->samplesX - 1) * hf->spacing.x, 0.5f * (lo + hi),
                         0.5f * float(hf->samplesZ - 1) * hf->spacing.z};
        c.btShape = std::move(s);
    }
}

// Makes the separate solver object for a collider that isn't a solid part of a body's compound.
// That covers triggers and also solid colliders without a body. The object isn't in the world yet;
// attach() places it and adds it.
void PhysicsWorld::Impl::makeTriggerObject(ColliderRec& c) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.btShape.get());
    c.object = std::make_unique<btRigidBody>(info);
    c.object->setUserPointer(this);
    c.object->setUserIndex(int(c.slot));
    c.object->setUserIndex2(-1);
    if (c.body < 0) return;
    // Not touched by its own body, nor by the body's other triggers.
    BodyRec& b = *bodies[c.body];
    // Noted on the trigger alone, which is enough for Bullet to skip the pair and leaves no
    // pointer to the trigger in the body.
    c.object->setIgnoreCollisionCheck(b.rb.get(), true);
    for (uint32_t s : b.colliders) {
        ColliderRec& other = *colliders[s];
        // The collider is already in the body's list when this runs, hence the test for itself.
        // Solid colliders have no object and are passed over.
        if (&other == &c || !other.object) continue;
        c.object->setIgnoreCollisionCheck(other.object.get(), true);
        other.object->setIgnoreCollisionCheck(c.object.get(), true);
    }
}

// Takes the pointer to this object out of the body's other triggers before freeing it, as they
// would otherwise keep a dangling one. The object must already be out of the world, so callers run
// detach() first.
void PhysicsWorld::Impl::dropTriggerObject(ColliderRec& c) {
    if (!c.object) return;
    if (c.body >= 0)
        for (uint32_t s : bodies[c.body]->colliders) {
            ColliderRec& other = *colliders[s];
            if (&other != &c && other.object) other.object->setIgnoreCollisionCheck(c.object.get(), false);
        }
    c.object.reset();
}

// Puts an enabled collider into the world, and does nothing if it is disabled or already in. A
// solid on a body becomes part of the compound and changes the body's mass distribution; the other
// kinds go in as objects of their own. The counterpart is detach().
void PhysicsWorld::Impl::attach(ColliderRec& c) {
    if (c.inWorld || !c.enabled) return;
    if (c.solidOnBody()) {
        BodyRec& b = *bodies[c.body];
        rebuildCompound(b);
        updateMassProperties(b);
        c.inWorld = true;
        return;
    }
    btRigidBody& o = *c.object;
    // The flags are built from nothing and replace the old ones, so an object that was a trigger
    // before keeps no trace of it.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c.body >= 0) {
        // A trigger on a body is its own object that follows the body.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.forceActivationState(DISABLE_DEACTIVATION);
        // Taking the centre of mass back out gives the visible frame, which collider poses are
        // relative to. The object is placed before it is added, so its first bounds are already
        // right.
        placeTrigger(c, bodies[c.body]->rb->getWorldTransform() * offset(-bodies[c.body]->com));
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        btTransform t = colliderLocal(c);
        o.setWorldTransform(t);
        o.setInterpolationWorldTransform(t);
    }
    world->addRigidBody(&o, int(groupOf(c.layer)), int(maskOf(c.layer)));
    c.inWorld = true;
    // Sleeping bodies wouldn't notice the new object by themselves.
    wakeOverlapping(&o);
}

// Takes the collider out of the world but keeps its shape, its object and its enabled flag, so
// attach() can put it back. Its open pairs end here.
void PhysicsWorld::Impl::detach(ColliderRec& c) {
    if (!c.inWorld) return;
    c.inWorld = false;
    endPairs(c.slot);
    if (c.solidOnBody()) {
        BodyRec& b = *bodies[c.body];
        c.childIndex = -1;
        bool wasEnabled = c.enabled;
        c.enabled = false;  // left out of the rebuild
        rebuildCompound(b);
        // Can be restored before the mass update, because that goes by childIndex, which the
        // rebuild has left at -1.
        c.enabled = wasEnabled;
        updateMassProperties(b);
    } else {
        // Has to come before the removal, which drops the manifolds that tell who was resting on
        // the object.
        wakeTouching(c.object.get());
        world->removeRigidBody(c.object.get());
    }
}

// --- the public face -----------------------------------------------------------------------------

ColliderId PhysicsWorld::createCollider(BodyId bodyId, const ColliderDesc& d) {
    Impl& m = *impl_;
    BodyRec* b = nullptr;
    // An empty id means a collider fixed in the world; an id whose body is gone gives back an
    // empty ColliderId and creates nothing.
    if (bodyId) {
        b = m.body(bodyId);
        if (!b) return {};
    }
    ColliderRec fresh;
    fresh.body = b ? int(bodyId.index) : -1;
    fresh.pose = d.pose;
    fresh.trigger = d.trigger;
    fresh.enabled = d.enabled;
    fresh.layer = d.layer & 31;
    // A material handle that is dead or from an earlier use of its slot falls back to slot 0, the
    // default material.
    fresh.material = d.material.index < m.materials.size() && m.materials[d.material.index].alive &&
                             m.materials[d.material.index].generation == d.material.generation
                         ? d.material.index
                         : 0;
    fresh.user = d.user;
    m.buildShape(fresh, d.shape);  // throws before anything changes

    uint32_t slot;
    ColliderRec& c = claimSlot(m.colliders, m.freeColliders, std::move(fresh), slot);
    c.slot = slot;
    // A body's solids share one collision object, so the slot is also stored on the shape, where
    // it can be told which child was meant.
    c.btShape->setUserIndex(int(slot));
    pointAtMeshData(c);  // the mesh data moved with the record
    // Goes into the body's list before the calls below, since rebuildCompound() collects the
    // solids from that list.
    if (b) b->colliders.push_back(slot);
    if (!c.solidOnBody()) m.makeTriggerObject(c);
    m.attach(c);
    return {slot, c.generation};
}

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    // The order matters: detaching a solid rebuilds the compound while the old shape is still
    // alive, and dropping a trigger object goes through the body's list. Only then does the
    // collider leave the list and lose its shape.
    m.detach(*c);
    m.dropTriggerObject(*c);
    if (c->body >= 0) {
        BodyRec& b = *m.bodies[c->body];
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), id.index));
    }
    c->btShape.reset();
    c->meshData.reset();
    // Assigning a plain box releases the vertices or heights that the old shape may have held, so
    // an unused slot doesn't keep them.
    c->shape = BoxShape{};
    c->alive = false;
    m.freeColliders.push_back(id.index);
}

bool PhysicsWorld::alive(ColliderId id) const { return impl_->collider(id) != nullptr; }
void* PhysicsWorld::user(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c ? c->user : nullptr;
}
BodyId PhysicsWorld::body(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c ? impl_->bodyId(c->body) : BodyId{};
}
bool PhysicsWorld::enabled(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c && c->enabled;
}
void PhysicsWorld::setEnabled(ColliderId id, bool on) {
    ColliderRec* c = impl_->collider(id);
    if (!c || c->enabled == on) return;
    // The flag goes up before attach(), which refuses a disabled collider, and down after
    // detach(), which puts back the value it found.
    if (on) {
        c->enabled = true;
        impl_->attach(*c);
    } else {
        impl_->detach(*c);
        c->enabled = false;
    }
}
bool PhysicsWorld::trigger(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c && c->trigger;
}

void PhysicsWorld::setTrigger(ColliderId id, bool on) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || c->trigger == on) return;
    // Rebuilt as the other kind; its open pairs end.
    m.detach(*c);
    // A collider without a body uses its own object in both roles, so it is kept and attach()
    // gives it new flags. On a body, just a trigger has one.
    if (c->body >= 0) {
        if (on)
            m.makeTriggerObject(*c);
        else
            m.dropTriggerObject(*c);
    }
    // Changed between detach() and attach(), so that the first still sees the old kind and the
    // second the new one. For a disabled collider both do nothing, and the new kind shows once it
    // is enabled.
    c->trigger = on;
    m.attach(*c);
}

void PhysicsWorld::setShape(ColliderId id, const Shape& shape) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    ColliderRec probe;
    // buildShape() needs this to refuse a mesh or height field on a body.
    probe.body = c->body;
    m.buildShape(probe, shape);  // validate first: a bad shape changes nothing
    bool wasIn = c->inWorld;
    // Taken out by hand and not through detach(), which would end the collider's open pairs.
    if (wasIn) {
        if (c->solidOnBody()) {
            // Out of the compound before the old shape goes.
            c->enabled = false;
            m.rebuildCompound(*m.bodies[c->body]);
            c->enabled = true;
        } else {
            m.world->removeRigidBody(c->object.get());
        }
    }
    c->shape = std::move(probe.shape);
    c->btShape = std::move(probe.btShape);
    c->meshData = std::move(probe.meshData);
    c->shapeOffset = probe.shapeOffset;
    c->btShape->setUserIndex(int(id.index));
    pointAtMeshData(*c);
    // Done before the early return, so that a disabled trigger's object doesn't keep pointing to
    // the freed shape.
    if (c->object) c->object->setCollisionShape(c->btShape.get());
    if (!wasIn) return;
    if (c->solidOnBody()) {
        BodyRec& b = *m.bodies[c->body];
        m.rebuildCompound(b);
        m.updateMassProperties(b);
    } else {
        // The object was removed above without clearing the flag, and attach() returns at once
        // while it is set.
        c->inWorld = false;
        m.attach(*c);
    }
}

// `pose` is relative to the body, or to the world for a collider without one. Outside the world it
// is just stored, and attach() uses it later.
void PhysicsWorld::setColliderPose(ColliderId id, const Pose& pose) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    c->pose = pose;
    if (!c->inWorld) return;
    if (c->solidOnBody()) {
        BodyRec& b = *m.bodies[c->body];
        m.rebuildCompound(b);
        m.updateMassProperties(b);
    } else if (c->body >= 0) {
        BodyRec& b = *m.bodies[c->body];
        m.placeTrigger(*c, b.rb->getWorldTransform() * offset(-b.com));
    } else {
        // Bodies are woken on both sides of the move: here those that touched the old place, which
        // may lose their support, and at the end those around the new one.
        m.wakeTouching(c->object.get());
        btTransform t = m.colliderLocal(*c);
        c->object->setWorldTransform(t);
        c->object->setInterpolationWorldTransform(t);
        m.world->updateSingleAabb(c->object.get());
        m.wakeOverlapping(c->object.get());
    }
}

void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || layer < 0 || layer >= kLayerCount || c->layer == layer) return;
    c->layer = layer;
    // Filters are fixed when an object is added, so it goes out and in again. A solid on a body
    // has no object of its own: its layer is stored, but the body's layer does the filtering.
    if (c->inWorld && c->object) {
        m.wakeTouching(c->object.get());
        m.world->removeRigidBody(c->object.get());
        m.world->addRigidBody(c->object.get(), int(m.groupOf(layer)), int(m.maskOf(layer)));
        m.wakeOverlapping(c->object.get());
    }
}

void PhysicsWorld::setColliderMaterial(ColliderId id, MaterialId material) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    // Index 0 is the default material and is accepted whatever its generation.
    bool known = material.index < m.materials.size() && m.materials[material.index].alive &&
                 (material.index == 0 || m.materials[material.index].generation == material.generation);
    c->material = known ? material.index : 0;
}

// Takes the first dead slot from 1 on, or else adds one; slot 0 stays the default. Raising the
// generation on reuse makes old handles stop matching: after slot 3 is destroyed and reused, {3,
// 1} is stale and {3, 2} is valid.
MaterialId PhysicsWorld::createMaterial(const SurfaceMaterial& values) {
    Impl& m = *impl_;
    for (uint32_t i = 1; i < m.materials.size(); ++i) {
        if (!m.materials[i].alive) {
            m.materials[i].alive = true;
            m.materials[i].generation++;
            m.materials[i].values = values;
            return {i, m.materials[i].generation};
        }
    }
    m.materials.push_back(MaterialRec{1, true, values});
    return {uint32_t(m.materials.size() - 1), 1};
}
void PhysicsWorld::setMaterial(MaterialId id, const SurfaceMaterial& values) {
    Impl& m = *impl_;
    // The default material can't be changed, and destroyMaterial() can't remove it either.
    if (id.index == 0 || id.index >= m.materials.size()) return;
    MaterialRec& r = m.materials[id.index];
    if (r.alive && r.generation == id.generation) r.values = values;
}
SurfaceMaterial PhysicsWorld::material(MaterialId id) const {
    const Impl& m = *impl_;
    if (id.index >= m.materials.size()) return {};
    const MaterialRec& r = m.materials[id.index];
    // A stale handle reads as a default SurfaceMaterial, not as the values that now occupy the
    // slot.
    return r.alive && (id.index == 0 || r.generation == id.generation) ? r.values : SurfaceMaterial{};
}
void PhysicsWorld::destroyMaterial(MaterialId id) {
    Impl& m = *impl_;
    if (id.index == 0 || id.index >= m.materials.size()) return;
    MaterialRec& r = m.materials[id.index];
    if (!r.alive || r.generation != id.generation) return;
    r.alive = false;
    // Colliders keep just the index, without a generation. Left as they were, they would take on
    // the values of whichever material uses this slot next.
    for (auto& c : m.colliders)
        if (c->alive && c->material == id.index) c->material = 0;
}

}  // namespace zav
