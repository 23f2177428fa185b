/*
 * Carries physics calls from game code to the backend owned by a world's PhysicsScene. Casts go
 * through settled(), which settles the scene before the query, and a hit comes back through
 * fill(), which turns the backend's user pointer into component references. The settings calls
 * reach the backend directly, without settling. Project settings are read from JSON and checked
 * piece by piece on their way to the backend, and a malformed one ends in a ProjectError.
 */
#include "engine/physics/Physics.h"

#include <string>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Project.h"

namespace zav {

namespace {

PhysicsWorld& settled(World& world) {
    PhysicsScene& scene = PhysicsScene::of(world);
    scene.settle();
    return scene.backend();
}

// h.user has to be the Collider that the backend's collider was created for, since the cast from
// void* is unchecked. A null one gives two empty references.
void fill(RayHit& out, const QueryHit& h) {
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    auto* c = static_cast<Collider*>(h.user);
    out.collider = Ref<Collider>(c);
    out.rigidBody = Ref<RigidBody>(c ? c->owningBody() : nullptr);
}

}  // namespace

bool Physics::raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, bool hitTriggers) {
    return settled(world).raycast(origin, direction, maxDistance, nullptr, layerMask, hitTriggers);
}

bool Physics::raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, uint32_t layerMask,
                      bool hitTriggers) {
    QueryHit h;
    // A miss returns before fill(), so the caller's hit keeps whatever it held; sphereCast does
    // the same.
    if (!settled(world).raycast(origin, direction, maxDistance, &h, layerMask, hitTriggers)) return false;
    fill(hit, h);
    return true;
}

bool Physics::sphereCast(World& world, Vec3 origin, float radius, Vec3 direction, RayHit& hit, float maxDistance,
                         uint32_t layerMask, bool hitTriggers) {
    QueryHit h;
    if (!settled(world).sphereCast(origin, radius, direction, maxDistance, &h, layerMask, hitTriggers)) return false;
    fill(hit, h);
    return true;
}

Vec3 Physics::gravity(World& world) { return backend(world).gravity(); }
void Physics::setGravity(World& world, Vec3 g) { backend(world).setGravity(g); }
void Physics::setLayersCollide(World& world, int a, int b, bool collide) { backend(world).setLayersCollide(a, b, collide); }
bool Physics::layersCollide(World& world, int a, int b) { return backend(world).layersCollide(a, b); }
PhysicsWorld& Physics::backend(World& world) { return PhysicsScene::of(world).backend(); }

// Does nothing when the project has no "physics" entry. Values take effect as they are read: if
// the second layer pair is malformed, the gravity and the first pair are already set when the
// error is thrown.
void Physics::configure(World& world, const Project& project) {
    const nlohmann::json& raw = project.raw();
    auto it = raw.find("physics");
    if (it == raw.end()) return;
    const std::string label = project.file.empty() ? std::string("project") : project.file.string();
    // Gives messages such as "project: physics/ignoreCollisions/1: expected two layer names", the
    // number being the zero-based place in the list. It always throws, so the code after a check
    // can rely on what was checked.
    auto fail = [&](const std::string& where, const std::string& what) {
        throw ProjectError(label + ": physics/" + where + ": " + what);
    };
    const nlohmann::json& p = *it;
    if (!p.is_object()) fail("", "expected an object");
    PhysicsWorld& w = backend(world);
    if (auto g = p.find("gravity"); g != p.end()) {
        if (!g->is_array() || g->size() != 3 || !(*g)[0].is_number() || !(*g)[1].is_number() || !(*g)[2].is_number())
            fail("gravity", "expected three numbers");
        w.setGravity({(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()});
    }
    if (auto ig = p.find("ignoreCollisions"); ig != p.end()) {
        if (!ig->is_array()) fail("ignoreCollisions", "expected a list of layer pairs");
        for (size_t i = 0; i < ig->size(); ++i) {
            const nlohmann::json& pair = (*ig)[i];
            std::string where = "ignoreCollisions/" + std::to_string(i);
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                fail(where, "expected two layer names");
            int a = project.layerIndex(pair[0].get<std::string>());
            int b = project.layerIndex(pair[1].get<std::string>());
            if (a < 0) fail(where, "no layer is named \"" + pair[0].get<std::string>() + "\"");
            if (b < 0) fail(where, "no layer is named \"" + pair[1].get<std::string>() + "\"");
            // Pairs can only be switched off here; a pair that isn't listed keeps the setting it
            // had.
            w.setLayersCollide(a, b, false);
        }
    }
}

}  // namespace zav
