#include "platform/moto/Ragdoll.h"

#include "engine/core/Registry.h"
#include "engine/physics/RigidBody.h"

namespace zav {

void Ragdoll::onStarted() {
    RigidBody* source = inheritVelocityFrom ? inheritVelocityFrom->getComponent<RigidBody>() : nullptr;
    if (!source) return;
    Vec3 v = source->velocity();
    for (RigidBody* body : object().getComponentsInChildren<RigidBody>()) {
        body->setKinematic(false);
        body->setVelocity(v);
    }
}

int Ragdoll::bodyCount() const { return static_cast<int>(object().getComponentsInChildren<RigidBody>().size()); }

Vec3 Ragdoll::centre() const {
    auto bodies = object().getComponentsInChildren<RigidBody>();
    if (bodies.empty()) return transform().position();
    Vec3 sum;
    for (RigidBody* b : bodies) sum += b->transform().position();
    return sum / static_cast<float>(bodies.size());
}

ZAV_COMPONENT(Ragdoll) {
    t.field("inheritVelocityFrom", &Ragdoll::inheritVelocityFrom);
    t.property("bodyCount", [](const Ragdoll& r) { return r.bodyCount(); });
    t.property("centre", [](const Ragdoll& r) { return r.centre(); });
}

}  // namespace zav
